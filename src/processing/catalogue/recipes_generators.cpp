// The drawn generators: one effect each over the current layer, with the
// host's style renumbered, the ink white when option is 0 and the counts
// scaled by the page's generator densities.
#include <algorithm>

#include "processing/catalogue/generator_style.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

// Builds one numbered list of values per generator and passes it to Effect in a single call,
// keeping no state of its own. Style comes first in each list; where there is an ink, its red,
// green and blue go in as three separate values with consecutive numbers. Those numbers differ
// from effect to effect, so a pair copied from one recipe to another can land on a different
// setting. Slider factors fit the effect's own units, as in Lines, where slider 4 at 25 becomes
// 0.25 * 360 = 90.
void Lines(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  Effect(1, {{14, GeneratorStyle(c.variant)},
             {3, c.seed},
             {4, Trunc(c.generatorDensity * c.p1())},
             {5, Trunc(c.p2() * 10)},
             {18, Trunc(c.p3())},
             {6, Trunc(c.p4() * 0.01 * 360)},
             {7, Trunc(c.p5() * 0.25)},
             {17, Trunc(c.p6())},
             {15, c.f[0]},
             {16, c.f[1]},
             {8, ink.r},
             {9, ink.g},
             {10, ink.b}});
}

void Points(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // The count uses generatorDensity1000, not the generatorDensity that the other scaled generators
  // use. With a density of 2, slider 1 at 30 would send 60.
  Effect(43, {{12, GeneratorStyle(c.variant)},
              {3, c.seed},
              {4, Trunc(c.generatorDensity1000 * c.p1())},
              {5, Trunc(c.p2() * 0.25)},
              {14, Trunc(c.p3())},
              {13, c.f[0]},
              {6, ink.r},
              {7, ink.g},
              {8, ink.b}});
}

void Circles(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // Ink and flags keep the numbers they have in Lines, but value 6 is not set here, and slider 4
  // goes to value 7.
  Effect(2, {{14, GeneratorStyle(c.variant)},
             {3, c.seed},
             {4, Trunc(c.generatorDensity * c.p1())},
             {5, Trunc(c.p2() * 10)},
             {18, Trunc(c.p3())},
             {7, Trunc(c.p4() * 0.25)},
             {17, Trunc(c.p5())},
             {15, c.f[0]},
             {16, c.f[1]},
             {8, ink.r},
             {9, ink.g},
             {10, ink.b}});
}

void Rectangles(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  Effect(3, {{14, GeneratorStyle(c.variant)},
             {3, c.seed},
             {4, Trunc(c.generatorDensity * c.p1())},
             {5, Trunc(c.p2() * 10)},
             {6, Trunc(c.p3() * 10)},
             {18, Trunc(c.p4())},
             {7, Trunc(c.p5() * 0.25)},
             {17, Trunc(c.p6())},
             {15, c.f[0]},
             {16, c.f[1]},
             {8, ink.r},
             {9, ink.g},
             {10, ink.b}});
}

void Splines(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // The ink starts at value 9 here, not 8, and the only flag goes to 16. Slider 2 is scaled by
  // 0.64, so 100 gives 64.
  Effect(4, {{15, GeneratorStyle(c.variant)},
             {3, c.seed},
             {4, Trunc(c.generatorDensity * c.p1())},
             {5, Trunc(c.p2() * 0.64)},
             {7, Trunc(c.p3() * 10)},
             {18, Trunc(c.p4())},
             {8, Trunc(c.p5() * 0.25)},
             {17, Trunc(c.p6())},
             {16, c.f[0]},
             {9, ink.r},
             {10, ink.g},
             {11, ink.b}});
}

void Worms(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // Value 16 carries slider 5 here, while in Lines, Circles and Rectangles it carries the second
  // flag.
  Effect(37, {{14, GeneratorStyle(c.variant)},
              {3, c.seed},
              {4, Trunc(c.generatorDensity * c.p1())},
              {5, Trunc(c.p2() * 10)},
              {6, Trunc(c.p3() * 10)},
              {7, Trunc(c.p4() * 0.25)},
              {16, Trunc(c.p5())},
              {15, c.f[0]},
              {8, ink.r},
              {9, ink.g},
              {10, ink.b}});
}

void Fibers(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // No page density is applied: value 4 is slider 1 plus 4, so a slider at 0 still sends 4. No
  // flag is passed either.
  Effect(59, {{16, GeneratorStyle(c.variant)},
              {3, c.seed},
              {4, Trunc(c.p1() + 4)},
              {5, Trunc(c.p2() * 10)},
              {6, Trunc(c.p3() * 0.25)},
              {12, Trunc(c.p4())},
              {7, Trunc(c.p5() * 0.25)},
              {11, Trunc(c.p6())},
              {8, ink.r},
              {9, ink.g},
              {10, ink.b}});
}

void Trees(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // Slider 2 goes in unscaled as value 19, and slider 4 is divided by ten, so 100 gives 10.
  Effect(58, {{15, GeneratorStyle(c.variant)},
              {3, c.seed},
              {4, Trunc(c.generatorDensity * c.p1())},
              {19, Trunc(c.p2())},
              {5, Trunc(c.p3() * 10)},
              {6, Trunc(c.p4() * 0.1)},
              {8, Trunc(c.p5() * 0.25)},
              {17, Trunc(c.p6())},
              {16, c.f[0]},
              {9, ink.r},
              {10, ink.g},
              {11, ink.b}});
}

void Blobs(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  Effect(20, {{13, GeneratorStyle(c.variant)},
              {3, c.seed},
              {4, Trunc(c.generatorDensity * c.p1())},
              {5, Trunc(c.p2() * 10)},
              {14, c.f[0]},
              {7, ink.r},
              {8, ink.g},
              {9, ink.b}});
}

void SinePlasma(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // No seed is sent; the sliders, style and ink are the whole input. Sliders 1 and 2 are divided
  // by 3 and the other two multiplied by 2.5, so 90 gives 30 in the first pair and 225 in the
  // second.
  Effect(24, {{13, GeneratorStyle(c.variant)},
              {3, Trunc(c.p1() / 3)},
              {4, Trunc(c.p2() / 3)},
              {5, Trunc(c.p3() * 2.5)},
              {6, Trunc(c.p4() * 2.5)},
              {7, ink.r},
              {8, ink.g},
              {9, ink.b}});
}

void FractalPlasma(const FilterCall& c) {
  const Ink ink = GeneratorInk(c);
  // No slider is read: the seed, the style, one flag and the ink decide everything.
  Effect(55, {{10, GeneratorStyle(c.variant)},
              {3, c.seed},
              {11, c.f[0]},
              {4, ink.r},
              {5, ink.g},
              {6, ink.b}});
}

void Pattern(const FilterCall& c) {
  // There is no ink or seed here. The option is passed on unchanged as value 6, so its 0 does not
  // mean white as it does for the inked generators. Sliders 1 and 2 are raised to at least 1
  // before they are sent.
  Effect(42, {{10, GeneratorStyle(c.variant)},
              {3, Trunc(std::max(c.p1(), 1.0))},
              {4, Trunc(std::max(c.p2(), 1.0))},
              {12, Trunc(c.p3())},
              {5, Trunc(c.p4() * 0.25)},
              {11, Trunc(c.p5())},
              {6, c.option},
              {13, c.f[0]}});
}

}  // namespace crv::processing::catalogue
