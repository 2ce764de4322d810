-- A filter that paints: it samples the picture on a grid and records one
-- short stroke per cell in the cell's colour, as a paint script the host
-- replays with its own brush. The pixels themselves are left as they are.
-- sliderVal1 sets the grid spacing (default 24 pixels), variantVal the seed.
local step = math.max(4, math.floor(sliderVal1 * 100))
if sliderVal1 == 0 then step = 24 end
math.randomseed(variantVal)
paint_open(variantVal)
paint_select_brush(1, 0, 0)
paint_brush_size(math.floor(step * 0.8))
paint_brush_opacity(80)
for y = step / 2, height - 1, step do
  for x = step / 2, width - 1, step do
    local r, g, b = get_rgb(x, y)
    paint_brush_color(r, g, b)
    local dx, dy = math.random(-step, step) / 3, math.random(-step, step) / 3
    paint_stroke_start(x, y)
    paint_stroke_pos(x + dx, y + dy, 1)
    paint_stroke_stop()
  end
end
paint_close()
