// The console skin: every cell inside the atlas and apart from the others, every state picture
// distinct, the files the station reads present and readable.
#include "devicesetup/SetupSkinCells.h"
#include "shell/SkinCells.h"
#include "skingen/ConsoleSkin.h"
#include "image/DibImage.h"
#include "MappedFile.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using skincells::Cell;

// The cell measures a single picture. A button takes up kStates such pictures in the atlas, so
// bounds and overlap must be tested on what Extent returns, not on the cell itself.
struct Named
{
    const char* name;
    Cell cell;
    bool button; // kStates pictures side by side
};

// The list is written out by hand for the single cells and by loops for the numbered groups. Both
// atlas tests walk this list, so a new cell has to be entered here before either of them looks at
// it.
std::vector<Named> AllCells()
{
    using namespace skincells;
    std::vector<Named> cells = {
        {"search panel", kSearchPanel, false},
        {"site title", kSiteTitlePanel, false},
        {"date panel", kDatePanel, false},
        {"ptz panel", kPtzPanel, false},
        {"mode live", kModeLive, false},
        {"mode live idle", kModeLiveIdle, false},
        {"mode search", kModeSearch, false},
        {"mode ptz", kModePtz, false},
        {"row camera", kRowCamera, false},
        {"row sensor", kRowSensor, false},
        {"row relay", kRowRelay, false},
        {"label zoom", kLabelZoom, false},
        {"label focus", kLabelFocus, false},
        {"label iris", kLabelIris, false},
        {"slider thumb", kSliderThumb, false},
        {"spin up", kSpinUp, true},
        {"spin down", kSpinDown, true},
        {"sdate", kSelectDate, true},
        {"full screen", kFullScreen, true},
        {"current off", kCurrentScreenOff, true},
        {"current on", kCurrentScreenOn, true},
        {"search", kSearch, true},
        {"setup", kSetup, true},
        {"connect idle", kConnectIdle, true},
        {"connect on", kConnectOn, true},
        {"disconnect", kDisconnect, true},
        {"close live", kCloseLive, true},
        {"close search", kCloseSearch, true},
        {"close ptz", kClosePtz, true},
        {"site up", kSiteUp, true},
        {"site down", kSiteDown, true},
        {"camera toggle", kCameraToggle, true},
        {"caret", kCaret, true},
        {"save cd", kSaveCd, true},
        {"backup", kBackUp, true},
        {"emap", kEMap, true},
        {"save", kSave, true},
        {"print", kPrint, true},
        {"breset", kBrightnessReset, true},
        {"orgsize", kOriginalSize, true},
        {"audio", kAudioPlaySet, true},
        {"presset", kPresetToggle, true},
        {"ptz up", kPtzUp, true},
        {"ptz down", kPtzDown, true},
        {"ptz left", kPtzLeft, true},
        {"ptz right", kPtzRight, true},
        {"zoom in", kZoomIn, true},
        {"zoom out", kZoomOut, true},
        {"focus in", kFocusIn, true},
        {"focus out", kFocusOut, true},
        {"iris open", kIrisOpen, true},
        {"iris close", kIrisClose, true},
        {"aux blank", kAuxBlank, true},
        {"ptz util", kPtzUtil, true},
        {"scroll up", kScrollUp, true},
        {"scroll down", kScrollDown, true},
    };
    // Members of a group share one name. This is why the overlap test prints the index in the list
    // beside the name.
    for (int k = 0; k < kPlayButtons; ++k)
        cells.push_back({"play", kPlay[k], true});
    for (int k = 0; k < kDivisionButtons; ++k)
        cells.push_back({"division", kDivision[k], true});
    for (int k = 0; k < kCameraButtons; ++k)
        cells.push_back({"camera", CameraCell(k), true});
    for (int k = 0; k < kRelayButtons; ++k)
        cells.push_back({"relay", RelayCell(k), true});
    for (int k = 0; k < kAuxButtons; ++k)
        cells.push_back({"aux", AuxCell(k), true});
    for (int k = 0; k < kKeypadButtons; ++k)
        cells.push_back({"keypad", KeypadCell(k), true});
    for (int k = 0; k < kCaptionButtons; ++k)
        cells.push_back({"caption", CaptionCell(k), true});
    return cells;
}

// Widens a button to the whole row of its state pictures and leaves a plain piece as it is: a
// button 20 wide becomes 20 * kStates wide, with the same corner and height.
Cell Extent(const Named& n)
{
    return {n.cell.x, n.cell.y, n.cell.cx * (n.button ? skincells::kStates : 1), n.cell.cy};
}

// Right and bottom edges are exclusive, so cells that only touch do not overlap. With a at x 0 and
// 10 wide and b at x 10, the second comparison is 10 < 10 and fails. Two cells collide only when
// their spans cross both in x and in y.
bool Overlap(const Cell& a, const Cell& b)
{
    return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// Cuts out one state picture, state s lying s cell widths to the right of the cell. The conversion
// gives all pieces the same format, so that comparing them compares colours. QImage::copy does not
// fail outside the image but fills in pixel 0, so a misplaced cell is caught by the bounds tests
// and not here.
QImage Piece(const QImage& atlas, const Cell& c, int state)
{
    return atlas.copy(c.x + state * c.cx, c.y, c.cx, c.cy).convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(ConsoleSkin, EveryCellLiesInsideTheAtlasAndApartFromTheOthers)
{
    const std::vector<Named> cells = AllCells();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell e = Extent(cells[i]);
        EXPECT_GE(e.x, 0) << cells[i].name;
        EXPECT_GE(e.y, 0) << cells[i].name;
        // The sum is one past the last column, so a cell that ends exactly at the atlas edge is
        // allowed.
        EXPECT_LE(e.x + e.cx, skincells::kAtlasWidth) << cells[i].name;
        EXPECT_LE(e.y + e.cy, skincells::kAtlasHeight) << cells[i].name;
        // Starting at i + 1 takes each pair once and leaves out a cell against itself: three cells
        // give the pairs 0-1, 0-2 and 1-2.
        for (size_t j = i + 1; j < cells.size(); ++j)
            EXPECT_FALSE(Overlap(e, Extent(cells[j])))
                << cells[i].name << " " << i << " and " << cells[j].name << " " << j;
    }
}

TEST(ConsoleSkin, CellsAreDrawnAndEveryButtonStateLooksDifferent)
{
    const QImage atlas = skin::DrawButtonAtlas();
    // The size is asserted first because the cells are positions in an atlas of just these
    // dimensions; with another size the pictures cut out below would mean nothing.
    ASSERT_EQ(atlas.width(), skincells::kAtlasWidth);
    ASSERT_EQ(atlas.height(), skincells::kAtlasHeight);
    // The magenta that counts as undrawn atlas. qRgb gives an opaque value and an RGB32 image
    // reports its pixels as opaque too, so the comparison below depends on the colour alone.
    const QRgb ground = qRgb(255, 0, 255);
    for (const Named& n : AllCells())
    {
        const int states = n.button ? skincells::kStates : 1;
        for (int s = 0; s < states; ++s)
        {
            const QImage piece = Piece(atlas, n.cell, s);
            // One pixel at the middle stands for the whole picture, so a drawing that leaves its
            // centre open to the ground colour fails here even if the rest is filled.
            EXPECT_NE(piece.pixel(n.cell.cx / 2, n.cell.cy / 2), ground) << n.name << " " << s;
            // Each state is compared with the ones before it, so a piece with one picture skips
            // this loop. The message runs the two numbers together: "states 12" means states 1 and
            // 2.
            for (int t = 0; t < s; ++t)
                EXPECT_NE(piece, Piece(atlas, n.cell, t)) << n.name << " states " << t << s;
        }
    }
}

// The setup skin's buttons (the pages' Send, Close and Help in every caption set, the division
// buttons, the motion page's camera buttons, the keypad keys) with the keypad panel and the setup
// password dialog's face: inside the picture, apart from each other and from the E-map pieces,
// every button and state its own picture.
TEST(ConsoleSkin, SetupCellsStandApartAndEveryButtonStateDiffers)
{
    const QImage setup = skin::DrawSetupBackground();
    ASSERT_EQ(setup.width(), setupcells::kWidth);
    ASSERT_EQ(setup.height(), setupcells::kHeight);
    // The E-map pieces count here as one block, x 780 to 979 and y 20 to 689. The numbers are
    // literals, so the block has to be changed by hand if the E-map cells move or grow.
    std::vector<Named> pieces = {{"keypad panel", setupcells::kKeypadPanel, false},
                                 {"password face", setupcells::kPasswordDialogFace, false},
                                 {"emap", {780, 20, 200, 670}, false}};
    std::vector<Named> buttons;
    for (int k = 0; k < setupcells::kPageButtonCaptions; ++k)
        buttons.push_back({setupcells::kPageButtonLabels[k], setupcells::PageButtonCell(k), true});
    for (int k = 0; k < setupcells::kDivisions; ++k)
        buttons.push_back({"division", setupcells::DivisionCell(k), true});
    for (int k = 0; k < setupcells::kMotionCameras; ++k)
        buttons.push_back({"motion camera", setupcells::MotionCameraCell(k), true});
    for (int k = 0; k < setupcells::kKeys; ++k)
        buttons.push_back({setupcells::kKeyLabels[k], setupcells::KeyCell(k), true});
    // The buttons follow the three fixed pieces, so index 3 in an overlap message is the first
    // button. They also stay in their own list, because only buttons have states to compare below.
    pieces.insert(pieces.end(), buttons.begin(), buttons.end());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const Cell c = Extent(pieces[i]);
        EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.cx <= setup.width() &&
                    c.y + c.cy <= setup.height())
            << pieces[i].name;
        for (size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(Overlap(c, Extent(pieces[j])))
                << pieces[i].name << " " << i << " and " << pieces[j].name << " " << j;
    }
    // Stricter than the atlas test: a picture must differ from those of all earlier buttons, not
    // just from the other states of its own. Two buttons drawn alike fail even in different cells.
    // Images of unequal size count as different.
    std::vector<QImage> seen;
    for (const Named& button : buttons)
        for (int s = 0; s < skincells::kStates; ++s)
        {
            const QImage piece = Piece(setup, button.cell, s);
            for (const QImage& other : seen)
                EXPECT_NE(piece, other) << button.name << " state " << s;
            seen.push_back(piece);
        }
}

TEST(ConsoleSkin, TheBuildWritesTheFilesTheStationReads)
{
    const std::string dir = NORVALE_SKIN_DIR;
    struct File
    {
        std::string path;
        int width, height;
    };
    // Paths are spelled with the exact case of each file, .Bmp or .bmp, since a file system that
    // tells case apart would not find them otherwise.
    const File files[] = {{"/image/QD5Main.Bmp", 1024, 768},
                          {"/image/QD5Search.Bmp", 1024, 768},
                          {"/image/QD5Btns.Bmp", skincells::kAtlasWidth, skincells::kAtlasHeight},
                          {"/image/QD5Setup.Bmp", 1024, 768},
                          {"/image/QD5Mark.Bmp", 132, 17},
                          {"/image/QD5Logo.Bmp", 420, 240},
                          {"/image/QD5Logo4.bmp", 440, 330},
                          {"/image/QD5Logo36.bmp", 146, 110},
                          {"/res/Clock138.bmp", skincells::kDigitsWidth, skincells::kDigitHeight},
                          {"/res/Clock156.bmp", skincells::kDigitsWidth, skincells::kDigitHeight}};
    for (const File& f : files)
    {
        QImage image(QString::fromStdString(dir + f.path), "BMP");
        // An unreadable file gives a null image. The assertion ends the whole test there, so the
        // files after it in the list are not looked at in that run.
        ASSERT_FALSE(image.isNull()) << f.path;
        EXPECT_EQ(image.width(), f.width) << f.path;
        EXPECT_EQ(image.height(), f.height) << f.path;
        // Qt's BMP reader turns 24-bit pixels into a 32-bit image, whereas a bitmap with a palette
        // keeps a lower depth and fails.
        EXPECT_EQ(image.depth(), 32) << f.path; // read as 24-bit RGB
    }
    for (const char* clip :
         {"/image/logo.avi", "/image/logoSe.avi", "/image/Backup.avi", "/Data/findcomp.avi"})
    {
        QFile file(QString::fromStdString(dir + clip));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << clip;
        EXPECT_EQ(file.read(4), QByteArray("RIFF")) << clip;
        // A RIFF file starts with its tag, then four bytes of length, then the form type. Seeking
        // to 8 skips the length, which differs from clip to clip. A file that is too short yields
        // fewer bytes and so fails the comparison.
        file.seek(8);
        EXPECT_EQ(file.read(4), QByteArray("AVI ")) << clip;
    }
}

TEST(ConsoleSkin, TheStationsPicturesOpenMappedTheRightWayUp)
{
    for (const char* name : {"QD5Main.Bmp", "QD5Search.Bmp", "QD5Btns.Bmp", "QD5Setup.Bmp",
                             "QD5Mark.Bmp", "QD5Logo.Bmp", "QD5Logo4.bmp", "QD5Logo36.bmp"})
    {
        const std::string path = std::string(NORVALE_SKIN_DIR) + "/image/" + name;
        CDibImage skin;
        ASSERT_TRUE(skin.OpenHBitmap(path.c_str(), true)) << name;
        EXPECT_TRUE(IsMappedFrom(skin.GetBits(), path)) << name;
        // Row by row what Qt's own reader makes of the file, top row first.
        const QImage qt =
            QImage(QString::fromStdString(path), "BMP").convertToFormat(QImage::Format_BGR888);
        // Equal dimensions are asserted before the rows are compared, as memcmp takes its length
        // and row count from Qt's image and would otherwise read past the skin's rows.
        ASSERT_EQ(qt.width(), skin.GetWidth()) << name;
        ASSERT_EQ(qt.height(), skin.GetHeight()) << name;
        // BGR888 has the byte order of a 24-bit BMP, so rows can be compared as raw bytes. Only
        // width * 3 bytes count, because BMP rows are padded to a multiple of four: 146 pixels
        // fill 438 bytes of a 440-byte row, and the last two hold no picture.
        for (int y = 0; y < qt.height(); ++y)
            ASSERT_EQ(std::memcmp(qt.constScanLine(y),
                                  skin.GetBits() + size_t(y) * skin.GetStride(),
                                  size_t(qt.width()) * 3),
                      0)
                << name << " row " << y;
    }
}

TEST(ConsoleSkin, TheClockDigitResourcesInTheTreeAreTheGeneratorsOwn)
{
    for (const char* name : {"Clock138.bmp", "Clock156.bmp"})
    {
        QFile tree(QString(NORVALE_RES_DIR) + "/bitmaps/" + name);
        QFile built(QString(NORVALE_SKIN_DIR) + "/res/" + name);
        ASSERT_TRUE(tree.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name;
        // Compares whole files, headers included, so a copy that shows the same picture but was
        // saved by another program still fails.
        EXPECT_EQ(tree.readAll(), built.readAll())
            << name << ": run skingen --console and copy res/ into the tree's res/bitmaps";
    }
}

// The caption of an empty tile is shown scaled twice without smoothing: a stroke one pixel thin
// can vanish there ("NO CAMERA" read as "NO CAMLRA"). Apart from the odd pixel at the tip of a
// letter, every ink pixel of the caption has ink beside it both across and down.
TEST(ConsoleSkin, TheEmptyTileCaptionHasNoStrokeOnePixelThin)
{
    for (int tiles : {4, 9, 16, 36})
    {
        const QImage tile = skin::DrawEmptyTile(tiles).convertToFormat(QImage::Format_RGB32);
        // Ink: nearer the caption's colour than the ground's (green channel: 0x38 against 0x0E).
        const auto ink = [&](int x, int y) { return qGreen(tile.pixel(x, y)) >= 0x23; };
        // The caption's rows: below the camera picture, above the tile's one-pixel frame.
        const double unit = tile.height() / 110.0;
        // The picture's lower edge scales with the tile, in units of 1/110 of its height. A tile
        // 330 high has a unit of 3, so top is 165 + 12 + 1 = 178 and the last row scanned is 328.
        // Leaving out the outermost rows and columns also keeps the neighbour reads inside the
        // image.
        const int top = int(tile.height() / 2.0 + 4 * unit) + 1, bottom = tile.height() - 1;
        int inked = 0, thin = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 1; x < tile.width() - 1; ++x)
                if (ink(x, y))
                {
                    ++inked;
                    // One inked neighbour on either side is enough, so a stroke two pixels wide
                    // passes. A horizontal line one pixel high has neighbours across but none
                    // down, and its pixels count as thin.
                    const bool across = ink(x - 1, y) || ink(x + 1, y);
                    const bool down = ink(x, y - 1) || ink(x, y + 1);
                    thin += across && down ? 0 : 1;
                }
        EXPECT_GT(inked, 0) << tiles << " tiles: the caption is there";
        // Allows less than one thin pixel in a hundred, without dividing: of 500 ink pixels 4 may
        // be thin, while 5 give 500 < 500 and fail.
        EXPECT_LT(thin * 100, inked)
            << tiles << " tiles: " << thin << " of " << inked << " ink pixels in one-pixel strokes";
    }
}
