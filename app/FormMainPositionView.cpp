// The position view follows where the session says the instrument is.
#include "app/Unit_FormMain.h"

#include "scan/ScanConstants.h"
#include "scan/ScanFlow.h"
#include "wavelength/ui/Unit_FormControlView.h"

// Until its connection steps are over and the program has homed or moved it, the instrument's
// positions are not the program's own yet, and the view stays as it was.
void TForm_Main::showInstrumentOnView()
{
    if (!m_session->IsDeviceOpen()) {
        m_controlView->ClearView();
        return;
    }
    if (m_session->IsConnecting() || !m_session->HasMovedSinceConnected())
        return;
    const CalibrationTable &table = m_session->Calibration();
    const ViewRange range = m_scanFlow->scanViewRange().value_or(
        ViewRange{table.CalMinCwl() - scan::kViewMarginNm, table.CalMaxCwl() + scan::kViewMarginNm});
    if (const std::optional<BandValues> &band = m_session->Place().band)
        m_controlView->ShowSetting(range.low, range.high, band->cwl, band->fwhm, band->sw, band->lw);
    else
        m_controlView->ShowRange(range.low, range.high);
}
