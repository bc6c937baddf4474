// The E-map pictures: icon and numbered cells inside the setup skin and clear of its other
// pieces, every state and every icon telling apart, the icon list's bitmaps 20 x 20 in 16 colours
// and the tree's copies the generator's own.
#include "devicesetup/SetupSkinCells.h"
#include "shell/EMapIconTable.h"
#include "skingen/ConsoleSkin.h"
#include "skingen/EMapIcons.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using setupcells::Cell;

// Here a cell is one state picture already moved to its place, so it needs no widening before it
// is compared. The name is built at run time, hence a string.
struct Named
{
    std::string name;
    Cell cell;
};

// Every state picture of every E-map cell in the setup skin.
std::vector<Named> EMapCells()
{
    std::vector<Named> cells;
    for (int kind = 0; kind < setupcells::kEMapKinds; ++kind)
    {
        const Cell c = setupcells::kEMapIcon[kind];
        // Icons of a kind run downwards by the kind's step and their states run to the right by
        // the cell width. The name "icon 1.0/2" is kind 1, icon 0, state 2.
        for (int i = 0; i < setupcells::kEMapIconCount[kind]; ++i)
            for (int s = 0; s < setupcells::kStates; ++s)
                cells.push_back(
                    {"icon " + std::to_string(kind) + "." + std::to_string(i) + "/" +
                         std::to_string(s),
                     {c.x + s * c.cx, c.y + i * setupcells::kEMapIconStep[kind], c.cx, c.cy}});
    }
    // Numbers count from 1 up to and including kNumbers, unlike the icons and states, which count
    // from 0.
    for (int n = 1; n <= setupcells::kNumbers; ++n)
    {
        const Cell c = setupcells::NumberCell(n);
        for (int s = 0; s < setupcells::kStates; ++s)
            cells.push_back({"number " + std::to_string(n) + "/" + std::to_string(s),
                             {c.x + s * c.cx, c.y, c.cx, c.cy}});
    }
    return cells;
}

// The setup skin's other pieces: page, division and motion camera buttons (every state), keypad.
std::vector<Cell> OtherPieces()
{
    // The button cells give one picture, so they are widened to cover all states. The keypad panel
    // and the password face have a single picture and go in as they are.
    const auto states = [](const Cell& c) {
        return Cell{c.x, c.y, c.cx * setupcells::kStates, c.cy};
    };
    std::vector<Cell> pieces = {setupcells::kKeypadPanel, setupcells::kPasswordDialogFace};
    for (int k = 0; k < setupcells::kPageButtonCaptions; ++k)
        pieces.push_back(states(setupcells::PageButtonCell(k)));
    for (int k = 0; k < setupcells::kDivisions; ++k)
        pieces.push_back(states(setupcells::DivisionCell(k)));
    for (int k = 0; k < setupcells::kMotionCameras; ++k)
        pieces.push_back(states(setupcells::MotionCameraCell(k)));
    for (int k = 0; k < setupcells::kKeys; ++k)
        pieces.push_back(states(setupcells::KeyCell(k)));
    return pieces;
}

// The comparisons are strict because neighbouring state pictures share an edge: state 1 starts at
// the very x where state 0 ends, and that must not count as an overlap.
bool Overlap(const Cell& a, const Cell& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

QImage Piece(const QImage& skin, const Cell& c)
{
    return skin.copy(c.x, c.y, c.cx, c.cy).convertToFormat(QImage::Format_RGB32);
}
} // namespace

// Works on the cell tables alone and draws nothing. The limits 1024 and 768 are the size of the
// setup skin. The other pieces are compared with the E-map cells only, not with one another.
TEST(EMapIcons, CellsLieInsideTheSetupSkinApartFromEachOtherAndItsOtherPieces)
{
    const std::vector<Named> cells = EMapCells();
    const std::vector<Cell> others = OtherPieces();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& c = cells[i].cell;
        EXPECT_GE(c.x, 0) << cells[i].name;
        EXPECT_GE(c.y, 0) << cells[i].name;
        EXPECT_LE(c.x + c.cx, 1024) << cells[i].name;
        EXPECT_LE(c.y + c.cy, 768) << cells[i].name;
        for (const Cell& other : others)
            EXPECT_FALSE(Overlap(c, other)) << cells[i].name;
        for (size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_FALSE(Overlap(c, cells[j].cell)) << cells[i].name << " and " << cells[j].name;
    }
}

TEST(EMapIcons, EveryStateAndEveryIconOfAKindLooksDifferent)
{
    const QImage skin = skin::DrawSetupBackground();
    for (int kind = 0; kind < setupcells::kEMapKinds; ++kind)
    {
        const Cell c = setupcells::kEMapIcon[kind];
        // Holds the state 0 picture of each earlier icon of this kind. It starts empty for every
        // kind, so icons of different kinds may look alike.
        std::vector<QImage> normals;
        for (int i = 0; i < setupcells::kEMapIconCount[kind]; ++i)
        {
            const int y = c.y + i * setupcells::kEMapIconStep[kind];
            std::vector<QImage> states;
            for (int s = 0; s < setupcells::kStates; ++s)
            {
                // The picture is stored before it is compared, so states[s] is valid in the loop
                // below, which goes over the earlier states only.
                states.push_back(Piece(skin, {c.x + s * c.cx, y, c.cx, c.cy}));
                for (int t = 0; t < s; ++t)
                    EXPECT_NE(states[s], states[t]) << kind << "." << i << " states " << t << s;
            }
            for (size_t j = 0; j < normals.size(); ++j)
                EXPECT_NE(states[0], normals[j]) << "kind " << kind << " icons " << j << " " << i;
            normals.push_back(states[0]);
        }
    }
    // Numbered cells: each number differs from the next one.
    for (int n = 1; n < setupcells::kNumbers; ++n)
        EXPECT_NE(Piece(skin, setupcells::NumberCell(n)),
                  Piece(skin, setupcells::NumberCell(n + 1)))
            << n;
}

TEST(EMapIcons, IconBitmapsAreSixteenColourTwentyPixelFilesAndTheTreeHoldsTheGeneratorsOwn)
{
    int files = 0;
    for (int kind = 0; kind < emapicons::kKinds; ++kind)
    {
        std::vector<QImage> seen;
        for (const emapicons::Icon& icon : emapicons::IconsOf(kind))
        {
            const QString name = QString(icon.name) + ".bmp";
            QFile built(QString(NORVALE_SKIN_DIR) + "/res/emap/" + name);
            QFile tree(QString(NORVALE_RES_DIR) + "/bitmaps/emap/" + name);
            ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << icon.name;
            ASSERT_TRUE(tree.open(QIODevice::ReadOnly)) << icon.name;
            // The bytes are read once and serve three checks: against the tree's copy, in the raw
            // header, and decoded as an image.
            const QByteArray bytes = built.readAll();
            EXPECT_EQ(tree.readAll(), bytes)
                << icon.name << ": run skingen --console and copy res/emap into res/bitmaps/emap";
            // The header's two-byte bit count lies at offset 28, after the 14-byte file header and
            // 14 bytes of the info header. The length is asserted before it is read. A value of 4
            // means 16 colours, which is read from the file itself since a decoded image need not
            // keep that depth.
            ASSERT_GT(bytes.size(), 30);
            EXPECT_EQ(bytes[28], 4) << icon.name << ": bits per pixel";
            const QImage image = QImage::fromData(bytes, "BMP");
            ASSERT_FALSE(image.isNull()) << icon.name;
            EXPECT_EQ(image.size(), QSize(emapicons::kSide, emapicons::kSide)) << icon.name;
            for (const QImage& other : seen)
                EXPECT_NE(image, other) << icon.name;
            seen.push_back(image);
            ++files;
        }
    }
    // Without a fixed total, an icon list that had lost entries would simply loop less and pass.
    // Adding or removing an icon means changing this number too.
    EXPECT_EQ(files, 22);
}
