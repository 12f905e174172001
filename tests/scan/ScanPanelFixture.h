#pragma once

#include "scan/ScanFlow.h"
#include "scan/SequenceEngine.h"
#include "scan/ui/Unit_FormControlScan.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class ClickablePicture;
class QLabel;
class QLineEdit;

namespace scantest {

// A scan flow and its shown panel over the recording services and the loaded test table. The
// services move only to cells the table holds as valid, as the main window does, and take the
// flow's replies and scan ends as the remote server does.
class ScanPanelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ClickablePicture *picture(const char *name) const;
    QLineEdit *edit(int number) const;
    // What a remote action is given: its reply goes to the services' replies, then `then` runs.
    RemoteTold told(std::function<void()> then = {});
    // Frees the panel, then the flow it shows and the engine it runs on.
    void freeFlow();
    bool isShown(const char *pictureName) const;

    void clickGo();
    void clickReset();
    void startScan(const char *start, const char *end, const char *fwhm, const char *step, const char *delay);
    // Generous: a slow, loaded machine must not fail a test.
    bool waitForScanEnd(int timeoutMs = 30000);
    std::vector<double> movedCwls() const;

    LoadedTable loaded;
    testsupport::FakeMainServices services;
    std::unique_ptr<SequenceEngine> engine;
    std::unique_ptr<ScanFlow> flow;
    std::unique_ptr<TForm_ControlScan> panel;
};

}
