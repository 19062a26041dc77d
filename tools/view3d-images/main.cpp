// Draws the images of the 3D view: the faces of the environment and reflectivity cube maps and
// the disc label. Run by hand after a change of the drawing; its output is committed under
// resources/view3d/ and compiled into the plug-in:
//     build/bin/orvane_view3d_images resources/view3d
// The drawing is deterministic: the same program writes the same files.
#include "ui/theme/TypefaceStore.h"
#include "ui/view3d/ViewCaption.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
constexpr int environmentSize = 1024;
constexpr int reflectivitySize = 256;
constexpr int labelSize = 2048;

/** A warm neutral: the room's walls are painted in it. */
juce::Colour roomTint (double level)
{
    const auto l = juce::jlimit (0.0, 1.0, level);
    return juce::Colour::fromFloatRGBA ((float) l, (float) (l * 0.975), (float) (l * 0.94), 1.0f);
}

double softSpot (double u, double v, double centreU, double centreV, double radius)
{
    const double du = u - centreU, dv = v - centreV;
    return std::exp (-(du * du + dv * dv) / (radius * radius));
}

/** A rounded box of half sizes (halfU, halfV) that fades out over `soft`: 1 inside, 0 outside. */
double softBox (double u, double v, double centreU, double centreV, double halfU, double halfV, double soft)
{
    const double du = std::abs (u - centreU) - halfU, dv = std::abs (v - centreV) - halfV;
    const double outside = std::hypot (juce::jmax (0.0, du), juce::jmax (0.0, dv));
    return 1.0 - juce::jlimit (0.0, 1.0, outside / soft);
}

/** An RGB image whose pixel (x, y) is `shade (u, v)`, with u from -1 at the left to 1 at the
    right and v from 1 at the top to -1 at the bottom (the face coordinates of the cube map once
    the rows are reversed for GL), plus a faint fixed grain against banding. */
juce::Image shadeFace (int size, const std::function<juce::Colour (double u, double v)>& shade, juce::int64 seed)
{
    juce::Image image (juce::Image::RGB, size, size, false);
    juce::Random grain (seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double u = 2.0 * (x + 0.5) / size - 1.0;
            const double v = 1.0 - 2.0 * (y + 0.5) / size;
            const float noise = (grain.nextFloat() - 0.5f) * (1.5f / 255.0f);
            const auto c = shade (u, v);
            image.setPixelAt (x, y, juce::Colour::fromFloatRGBA (c.getFloatRed() + noise, c.getFloatGreen() + noise, c.getFloatBlue() + noise, 1.0f));
        }
    return image;
}

/** Faces +X, -X and -Y share one picture, seen turned and mirrored: a plain wall lit from its
    middle, the same under every quarter turn. */
juce::Image sideWalls()
{
    return shadeFace (environmentSize, [] (double u, double v) {
        const double edge = 0.5 * (u * u * u * u + v * v * v * v);
        return roomTint (0.42 + 0.16 * (1.0 - edge) + 0.1 * softSpot (u, v, 0, 0, 0.55));
    }, 1);
}

/** Face +Y, the wall behind the disc (up is the top of the picture): brighter under the
    ceiling, a dark skirting at the floor, a glowing panel and two wall washers. */
juce::Image farWall()
{
    return shadeFace (environmentSize, [] (double u, double v) {
        double level = 0.4 + 0.12 * (v + 1.0) * 0.5;
        level += 0.22 * softSpot (u, v, -0.62, 0.78, 0.32) + 0.22 * softSpot (u, v, 0.62, 0.78, 0.32);
        level += 0.38 * softBox (u, v, 0.0, 0.15, 0.42, 0.24, 0.12);
        if (v < -0.86)
            level *= 0.55;
        return roomTint (level);
    }, 2);
}

/** Face +Z, the ceiling: four soft round lights and a long light strip between them. */
juce::Image ceiling()
{
    return shadeFace (environmentSize, [] (double u, double v) {
        double level = 0.5;
        for (const double cu : { -0.5, 0.5 })
            for (const double cv : { -0.5, 0.5 })
                level += 0.5 * softSpot (u, v, cu, cv, 0.16);
        level += 0.35 * softBox (u, v, 0.0, 0.0, 0.06, 0.55, 0.08);
        return roomTint (level);
    }, 3);
}

/** Face -Z, the floor: darker, with a pool of light in the middle. */
juce::Image floorFace()
{
    return shadeFace (environmentSize, [] (double u, double v) {
        return roomTint (0.22 + 0.1 * softSpot (u, v, 0, 0, 0.7));
    }, 4);
}

/** The reflectivity of the walls and the ceiling: low and even. */
juce::Image wallReflectivity()
{
    juce::Image image (juce::Image::RGB, reflectivitySize, reflectivitySize, false);
    image.clear (image.getBounds(), juce::Colour::greyLevel (0.08f));
    return image;
}

/** The floor reflects more, most in its middle. */
juce::Image floorReflectivity()
{
    return shadeFace (reflectivitySize, [] (double u, double v) {
        return juce::Colour::greyLevel ((float) (0.18 + 0.14 * softSpot (u, v, 0, 0, 0.8)));
    }, 5);
}

/** The round label: it reaches the edges of the picture, the corners stay transparent, and the
    spindle hole (3.62 mm of the label's 45 mm radius) is cut out. */
juce::Image label()
{
    const float size = (float) labelSize;
    const float centre = size * 0.5f;
    const float holeRadius = centre * 3.62f / 45.0f;

    juce::Image image (juce::Image::ARGB, labelSize, labelSize, true);
    juce::Graphics g (image);

    juce::Path disc;
    disc.addEllipse (0, 0, size, size);
    disc.addEllipse (centre - holeRadius, centre - holeRadius, 2 * holeRadius, 2 * holeRadius);
    disc.setUsingNonZeroWinding (false);

    const juce::Colour inner (0xff1f3a4a), outer (0xff142836);
    g.setGradientFill (juce::ColourGradient (inner, centre, centre, outer, 0, centre, true));
    g.fillPath (disc);

    g.reduceClipRegion (disc);
    const juce::Colour ink (0xffe9dcc2);
    for (const auto& [radius, thickness] : { std::pair { 0.955f, 10.0f }, std::pair { 0.93f, 3.0f }, std::pair { 0.2f, 4.0f } })
    {
        g.setColour (ink.withAlpha (0.85f));
        g.drawEllipse (centre - radius * centre, centre - radius * centre, 2 * radius * centre, 2 * radius * centre, thickness);
    }

    g.setColour (ink);
    g.setFont (TypefaceStore::getBoldFont (250.0f));
    g.drawText ("ZEM Orvane", juce::Rectangle<float> (0, centre * 0.38f, size, 300), juce::Justification::centred, false);
    g.setFont (TypefaceStore::getSemiBoldFont (90.0f));
    g.drawText ("LATHE SIMULATION", juce::Rectangle<float> (0, centre * 0.38f + 300, size, 120), juce::Justification::centred, false);
    g.drawText ("SIDE A", juce::Rectangle<float> (0, centre * 1.35f, size, 120), juce::Justification::centred, false);
    return image;
}

bool write (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    bool written = false;
    if (! stream.failedToOpen())
    {
        if (name.endsWith (".jpg"))
        {
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.9f);
            written = jpeg.writeImageToStream (image, stream);
        }
        else
        {
            juce::PNGImageFormat png;
            written = png.writeImageToStream (image, stream);
        }
    }
    std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << std::endl;
    return written;
}

void printCaptionBlock (const char* what, const juce::String& text)
{
    std::cout << what << " \"" << text << "\": {";
    const auto block = viewcaption::encipher (text);
    for (size_t i = 0; i < block.size(); ++i)
        std::cout << (i == 0 ? " " : ", ") << "0x" << juce::String::toHexString ((int) block[i]).paddedLeft ('0', 2);
    std::cout << " }" << std::endl;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: orvane_view3d_images FOLDER" << std::endl;
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot make " << folder.getFullPathName() << std::endl;
        return 1;
    }

    bool ok = write (folder, "environmentWalls.jpg", sideWalls());
    ok = write (folder, "environmentFarWall.jpg", farWall()) && ok;
    ok = write (folder, "environmentCeiling.jpg", ceiling()) && ok;
    ok = write (folder, "environmentFloor.jpg", floorFace()) && ok;
    ok = write (folder, "reflectivityWalls.png", wallReflectivity()) && ok;
    ok = write (folder, "reflectivityFloor.png", floorReflectivity()) && ok;
    ok = write (folder, "label.png", label()) && ok;

    printCaptionBlock ("environment caption", "ZEM Orvane");
    printCaptionBlock ("overlay caption", "Orvane 3D view");
    TypefaceStore::deleteInstance();
    return ok ? 0 : 1;
}
