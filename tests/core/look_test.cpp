// The look of a drawing beyond the designed one: the texts of the shading,
// the colour, the palettes and the colours, and their errors.
#include <gtest/gtest.h>

#include <string>

#include "core/fine_options.h"

namespace quorvane {
namespace {

// Each name reads to its value and is written back as it was read.
TEST(LookOptions, NamesReadAndWriteBack) {
  for (const char* name : {"flat", "smooth"}) {
    TFineOptions o;
    EXPECT_FALSE(ParseShading(name, o)) << name;
    EXPECT_EQ(ShadingName(o.Shading), name);
  }
  for (const char* name : {"sides", "z", "r", "s"}) {
    TFineOptions o;
    EXPECT_FALSE(ParseColourBy(name, o)) << name;
    EXPECT_EQ(ColourByName(o.ColourBy), name);
  }
  std::string menu;
  for (const TPalette palette : Palettes) {
    TFineOptions o;
    o.Palette = palette == TPalette::Grey ? TPalette::Viridis : TPalette::Grey;
    EXPECT_FALSE(ParsePalette(PaletteName(palette), o)) << PaletteName(palette);
    EXPECT_EQ(o.Palette, palette);
    menu += std::string(PaletteName(palette)) + " ";
  }
  EXPECT_EQ(menu, "viridis cividis plasma inferno magma grey ");
  TFineOptions o;
  EXPECT_FALSE(ParseShading("smooth", o));
  EXPECT_EQ(o.Shading, TShading::Smooth);
  EXPECT_FALSE(ParseColourBy("z", o));
  EXPECT_EQ(o.ColourBy, TColourBy::Z);
  EXPECT_FALSE(ParsePalette("magma", o));
  EXPECT_EQ(o.Palette, TPalette::Magma);
}

TEST(LookOptions, ColoursReadInEitherCaseAndWriteLowerCase) {
  std::optional<TRgb> colour;
  EXPECT_FALSE(ParseColour("#3366cC", colour));
  ASSERT_TRUE(colour);
  EXPECT_EQ(*colour, (TRgb{0x33, 0x66, 0xcc}));
  EXPECT_EQ(ColourText(*colour), "#3366cc");
  EXPECT_EQ(ColourText(TRgb{0, 255, 10}), "#00ff0a");
  TFineOptions o;
  EXPECT_FALSE(ParseFront("#FFFFFF", o));
  EXPECT_FALSE(ParseBack("#000000", o));
  EXPECT_FALSE(ParseBackground("#0a0B0c", o));
  EXPECT_EQ(o.Front, (TRgb{255, 255, 255}));
  EXPECT_EQ(o.Back, (TRgb{0, 0, 0}));
  EXPECT_EQ(o.Background, (TRgb{10, 11, 12}));
}

// A bad value is refused, names its option and what it allows, and leaves
// the options as they were.
TEST(LookOptions, BadValuesNameTheOptionAndTheAllowedValues) {
  using TParse = std::optional<std::string> (*)(std::string_view, TFineOptions&);
  struct Case {
    TParse parse;
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {ParseShading, "Smooth", "--shading wants flat or smooth, not \"Smooth\""},
      {ParseShading, "", "--shading wants flat or smooth, not \"\""},
      {ParseColourBy, "x", "--colour wants sides, z, r or s, not \"x\""},
      {ParseColourBy, "zz", "--colour wants sides, z, r or s, not \"zz\""},
      {ParsePalette, "jet",
       "--palette wants viridis, cividis, plasma, inferno, magma or grey, not \"jet\""},
      {ParsePalette, "gray",
       "--palette wants viridis, cividis, plasma, inferno, magma or grey, not \"gray\""},
      {ParseFront, "red", "--front wants a colour as #RRGGBB"},
      {ParseFront, "#12345", "--front wants a colour as #RRGGBB"},
      {ParseBack, "#1234567", "--back wants a colour as #RRGGBB"},
      {ParseBack, "123456", "--back wants a colour as #RRGGBB"},
      {ParseBackground, "#12345g", "--background wants a colour as #RRGGBB"},
      {ParseBackground, "# 12345", "--background wants a colour as #RRGGBB"},
  };
  for (const Case& c : cases) {
    TFineOptions o;
    const std::optional<std::string> error = c.parse(c.text, o);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->substr(0, std::string(c.says).size()), c.says);
    EXPECT_NE(error->find(std::string("\"") + c.text + "\""), std::string::npos) << *error;
    EXPECT_TRUE(IsDesignedDrawing(o)) << c.text;
  }
}

// Every look option but the designed one leaves the designed drawing.
TEST(LookOptions, OnlyTheDesignedLookIsTheDesignedDrawing) {
  TFineOptions o;
  EXPECT_EQ(o.Shading, TShading::Flat);
  EXPECT_EQ(o.ColourBy, TColourBy::Sides);
  EXPECT_EQ(o.Palette, TPalette::Viridis);
  EXPECT_FALSE(o.Front || o.Back || o.Background);
  // The palette alone is read only with a colour by z, r or s.
  o.Palette = TPalette::Magma;
  EXPECT_TRUE(IsDesignedDrawing(o));
  const auto changed = [](auto change) {
    TFineOptions options;
    change(options);
    return IsDesignedDrawing(options);
  };
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Shading = TShading::Smooth; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.ColourBy = TColourBy::S; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Front = TRgb{1, 2, 3}; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Back = TRgb{1, 2, 3}; }));
  EXPECT_FALSE(changed([](TFineOptions& x) { x.Background = Background; }));
}

}  // namespace
}  // namespace quorvane
