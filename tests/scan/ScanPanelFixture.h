#pragma once

#include "scan/ui/Unit_FormControlScan.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ClickablePicture;
class QLabel;
class QLineEdit;

namespace scantest {

// A shown scan panel over the recording services, the loaded test table and a real position
// view. The services move only to cells the table holds as valid, as the main window does.
class ScanPanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ClickablePicture *picture(const char *name) const;
    QLineEdit *edit(int number) const;
    QLabel *viewLabel(const char *name) const;
    bool isShown(const char *pictureName) const;

    void clickGo();
    void clickReset();
    void startScan(const char *start, const char *end, const char *fwhm, const char *step, const char *delay);
    // Generous: a slow, loaded machine must not fail a test.
    bool waitForScanEnd(int timeoutMs = 30000);
    std::vector<double> movedCwls() const;

    LoadedTable loaded;
    testsupport::FakeMainServices services;
    TForm_ControlView view;
    std::unique_ptr<TForm_ControlScan> panel;
};

}
