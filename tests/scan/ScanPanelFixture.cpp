/*
 * Builds the scan engine, flow and panel over fake services before a test and takes them down
 * after it. Tests drive the panel through mouse clicks on whichever button picture is showing,
 * then read the outcome from the flow or from what the services recorded. The flow holds the
 * engine and the panel holds the flow, so they are built in that order and freed in reverse.
 */
#include "tests/scan/ScanPanelFixture.h"

#include "skin/ClickablePicture.h"
#include "tests/support/WaitUntil.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace scantest {

void ScanPanelFixture::SetUp()
{
    // Numbers in texts such as "500.0" then read the same on a machine whose own locale writes a
    // decimal comma; TearDown goes back to the system's.
    QLocale::setDefault(QLocale::c());
    // Compares doubles exactly, so a wavelength that is off by even a rounding error matches no
    // cell and the move is refused.
    services.moveAnswer = [this](double cwl, double fwhm) {
        const CalibrationTable &table = *loaded.table;
        for (int i = 0; i < table.rowCount(); ++i)
            for (int j = 0; j < table.columnCount(); ++j)
                if (table.rowCwl(i) == cwl && table.columnFwhm(j) == fwhm)
                    return table.cell(i, j).valid;
        return false;
    };
    engine = std::make_unique<SequenceEngine>(services);
    engine->TellEndsTo(services.endTaker());
    flow = std::make_unique<ScanFlow>(services, *loaded.table, *engine);
    panel = std::make_unique<TForm_ControlScan>(services, *flow, *loaded.table);
    panel->show();
}

void ScanPanelFixture::TearDown()
{
    freeFlow();
    QLocale::setDefault(QLocale::system());
}

RemoteTold ScanPanelFixture::told(std::function<void()> then)
{
    // The taker is fetched when told() is called, not when the outcome arrives.
    return [take = services.replyTaker(), then = std::move(then)](const RemoteOutcome &outcome) {
        take(outcome);
        if (then)
            then();
    };
}

void ScanPanelFixture::freeFlow()
{
    // Resetting an empty pointer does nothing, so a test may call this itself and TearDown can
    // call it again.
    panel.reset();
    flow.reset();
    engine.reset();
}

ClickablePicture *ScanPanelFixture::picture(const char *name) const
{
    auto *found = panel->findChild<ClickablePicture *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QLineEdit *ScanPanelFixture::edit(int number) const
{
    return panel->findChild<QLineEdit *>(QStringLiteral("Edit") + QString::number(number));
}

bool ScanPanelFixture::isShown(const char *pictureName) const
{
    // isHidden() tells the picture's own state, whether or not its window is on screen.
    return !picture(pictureName)->isHidden();
}

void ScanPanelFixture::clickGo()
{
    QTest::mouseClick(picture(isShown("Image_Button4_On") ? "Image_Button4_On" : "Image_Button4_Off"), Qt::LeftButton);
}

void ScanPanelFixture::clickReset()
{
    QTest::mouseClick(picture(isShown("Image_Button3_On") ? "Image_Button3_On" : "Image_Button3_Off"), Qt::LeftButton);
}

void ScanPanelFixture::startScan(const char *start, const char *end, const char *fwhm, const char *step,
                                 const char *delay)
{
    flow->SetScanInputs(start, end, fwhm, step, delay);
    clickGo();
}

bool ScanPanelFixture::waitForScanEnd(int timeoutMs)
{
    return testsupport::waitUntil([this] { return !flow->ScanRunning(); }, timeoutMs);
}

std::vector<double> ScanPanelFixture::movedCwls() const
{
    std::vector<double> cwls;
    for (const testsupport::FakeMainServices::Move &move : services.moves)
        cwls.push_back(move.cwl);
    return cwls;
}

}
