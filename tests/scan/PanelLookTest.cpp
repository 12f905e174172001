#include "tests/scan/ScanPanelFixture.h"
#include "wavelength/SetFlow.h"
#include "wavelength/ui/Unit_FormControlSet.h"

#include <QImage>
#include <QLabel>

using namespace scantest;

namespace {

// The set panel beside the scan panel, over the same services and table, both shown.
class PanelLookTest : public ScanPanelFixture {
protected:
    void SetUp() override
    {
        ScanPanelFixture::SetUp();
        setFlow = std::make_unique<SetFlow>(services, *loaded.table);
        setPanel = std::make_unique<TForm_ControlSet>(services, *setFlow, *loaded.table);
        setPanel->show();
    }
    void TearDown() override
    {
        setPanel.reset();
        setFlow.reset();
        ScanPanelFixture::TearDown();
    }

    QImage rendered(QWidget &panelWidget, const char *name) const
    {
        QWidget *part = panelWidget.findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(part, nullptr) << name;
        return part ? part->grab().toImage() : QImage();
    }

    // The middle of a button, where its symbol and caption are, as wide as the narrower Go.
    static QImage middle(const QImage &button, int width)
    {
        return button.copy((button.width() - width) / 2, 0, width, button.height());
    }

    std::unique_ptr<SetFlow> setFlow;
    std::unique_ptr<TForm_ControlSet> setPanel;
};

constexpr int kGoMiddleWidth = 61;

}

TEST_F(PanelLookTest, ResetAndGoAreDrawnAlikeOnBothPanels)
{
    for (const char *reset : {"Image_Button3_Off", "Image_Button3_On"}) {
        SCOPED_TRACE(reset);
        const QImage onSet = rendered(*setPanel, reset);
        EXPECT_EQ(onSet.size(), QSize(75, 135));
        EXPECT_EQ(rendered(*panel, reset), onSet);
    }
    const QImage setGo = rendered(*setPanel, "Image_Button4_Off");
    const QImage scanGo = rendered(*panel, "Image_Button4_Off");
    EXPECT_EQ(setGo.size(), QSize(147, 135));
    EXPECT_EQ(scanGo.size(), QSize(101, 135));
    EXPECT_EQ(middle(scanGo, kGoMiddleWidth), middle(setGo, kGoMiddleWidth));

    // Pressed, the scan panel's Go stands for the running scan it would stop.
    EXPECT_NE(middle(rendered(*panel, "Image_Button4_On"), kGoMiddleWidth),
              middle(rendered(*setPanel, "Image_Button4_On"), kGoMiddleWidth));
}

// Both panels remind the operator of the loaded table's grid, and show nothing without one.
TEST_F(PanelLookTest, BothPanelsShowTheLoadedTablesGrid)
{
    const auto gridText = [](QWidget &panelWidget) {
        const QLabel *grid = panelWidget.findChild<QLabel *>(QStringLiteral("Label_Grid"));
        EXPECT_NE(grid, nullptr);
        return grid ? grid->text() : QString();
    };
    setPanel->Action_UpdateUI();
    panel->Action_UpdateUI();
    const QString expected = QString::fromUtf8("500.0–600.5 nm, step 0.5 · FWHM 5 10 20");
    EXPECT_EQ(gridText(*setPanel), expected);
    EXPECT_EQ(gridText(*panel), expected);

    loaded.flags.calibrationValid = false;
    setPanel->Action_UpdateUI();
    panel->Action_UpdateUI();
    EXPECT_EQ(gridText(*setPanel), QString());
    EXPECT_EQ(gridText(*panel), QString());
}
