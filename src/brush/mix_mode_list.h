// The dab mix modes, one row each: number, name, kernel. Modes 32 and 33 and
// every number below them are the alpha-compositing pair and are not listed;
// each row here is a "mode above 33" (tint, mode value, amount, coverage).
// Kernel kinds: Channel(F) applies F(d, c) per channel; Lum(F) applies
// F(k, lum, channel, c, d) per channel with lum the paint colour's brightness;
// the rest work on the whole pixel.
#pragma once

#define CRV_DAB_MIX_MODES(M)                   \
  M(34, "Screen", Channel<Screen>)             \
  M(35, "Darken", Channel<Darken>)             \
  M(36, "Lighten", Channel<Lighten>)           \
  M(37, "Difference", Channel<Difference>)     \
  M(38, "Negation", Channel<Negation>)         \
  M(39, "Exclusion", Channel<Exclusion>)       \
  M(40, "Overlay", Channel<Overlay>)           \
  M(41, "Hard Light", Channel<HardLight>)      \
  M(42, "Soft Light", Channel<SoftLight>)      \
  M(43, "Dodge", Channel<Dodge>)               \
  M(44, "Burn", Channel<Burn>)                 \
  M(45, "Reflect", Channel<Reflect>)           \
  M(46, "Glow", Channel<Glow>)                 \
  M(47, "Add", Channel<Add>)                   \
  M(48, "Subtract", Channel<Subtract>)         \
  M(249, "Two Banks", Lum<TwoBanks>)           \
  M(250, "Three Banks", Lum<ThreeBanks>)       \
  M(251, "Four Banks", Lum<FourBanks>)         \
  M(252, "Bank Ramp", Lum<BankRamp>)           \
  M(253, "Dark To Bank", Lum<DarkToBank>)      \
  M(254, "Light To Bank", Lum<LightToBank>)    \
  M(255, "Bank Ends", Lum<BankEnds>)           \
  M(256, "Skip Dark", Keep<SkipDark>)          \
  M(257, "Skip Light", Keep<SkipLight>)        \
  M(258, "Midtones Only", Keep<MidtonesOnly>)  \
  M(259, "Darks To Bank", Keep<DarksToBank>)   \
  M(260, "Lights To Bank", Keep<LightsToBank>) \
  M(261, "Four Levels", Channel<FourLevels>)   \
  M(262, "Three Levels", Channel<ThreeLevels>) \
  M(295, "Posterize", Posterize)               \
  M(340, "Grey Alpha", GreyAlpha)              \
  M(387, "Darker Colour", DarkerColour)        \
  M(388, "Lighter Colour", LighterColour)      \
  M(425, "Dab Colour Ramp", Lum<DabColourRamp>)
