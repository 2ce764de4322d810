-- A per-pixel filter: inverts the colours inside the selection, keeping alpha.
-- sliderVal1 (0..1) blends between the original (0) and the full invert (1);
-- with flagVal1 set, only the luminance is inverted (hue and saturation stay).
local amount = sliderVal1
if amount == 0 then amount = 1 end
for y = bound_y0, bound_y1 do
  for x = bound_x0, bound_x1 do
    if flagVal1 then
      local h, s, l = get_hsl(x, y)
      set_hsl(x, y, h, s, l + (1 - 2 * l) * amount)
    else
      local r, g, b = get_rgb(x, y)
      set_rgb(x, y, r + (1 - 2 * r) * amount, g + (1 - 2 * g) * amount, b + (1 - 2 * b) * amount)
    end
  end
  if is_escape() == 1 then error("stopped") end
end
