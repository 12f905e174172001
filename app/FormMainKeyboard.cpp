// The whole window from the keyboard. Tab walks every control in reading order: the opacity
// slide, minimise and close in the title, the tab row, then the shown panel (its "Remote"
// marker, its buttons and fields) and, in debug mode, the message bar. The tab row is one stop,
// the selected tab, as in a tab bar: the panel's first control is one Tab after it. Ctrl+Tab and
// Ctrl+Shift+Tab (or Ctrl+PgDown and Ctrl+PgUp) step through the tabs and Ctrl+1, 2 and 3 choose
// one, under the same rule as a click; on the focused tab the arrow keys do the same, on the
// opacity slide they move the knob.
#include "app/Unit_FormMain.h"

#include "app/FormMainLayout.h"
#include "scan/ui/Unit_FormControlScan.h"
#include "settings/Unit_setupwaveselector.h"
#include "skin/ClickablePicture.h"
#include "skin/SkinWidgets.h"
#include "wavelength/ui/Unit_FormControlSet.h"

#include <QKeyEvent>
#include <QShortcut>

namespace {

constexpr int kTabCount = 3;
// Eight presses take the knob from one stop to the other.
constexpr int kKnobStep = 8;

bool isPress(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}

void TForm_Main::buildKeyboard()
{
    QList<QWidget *> order{Image_Slide_Button, Image_Title_Button1, Image_Title_Button2};
    for (int i = 0; i < kTabCount; ++i)
        order << Image_Tab_On[i] << Image_Tab_Off[i];
    for (QWidget *picture : order)
        static_cast<ClickablePicture *>(picture)->setFocusable(true);
    for (ClickablePicture *unselected : Image_Tab_Off)
        unselected->setFocusable(false);
    Image_Message_Base->setFocusable(true);
    skin::setTabChain(order + m_controlSet->ReadingOrder() + m_controlScan->ReadingOrder() +
                      QList<QWidget *>{Image_Message_Base});
    // The message bar only opens the calibration viewer, which only debug mode offers.
    Image_Message_Base->setFocusable(m_setup->DebugMode);
    for (QWidget *picture : order)
        picture->installEventFilter(this);
    Image_Message_Base->installEventFilter(this);

    const auto shortcut = [this](QKeyCombination keys, auto action) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, action);
    };
    for (const QKeyCombination next : {Qt::CTRL | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageDown})
        shortcut(next, [this] { selectNeighbourTab(1); });
    // Qt takes the Backtab that Ctrl+Shift+Tab sends for Shift+Tab.
    for (const QKeyCombination previous : {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, Qt::CTRL | Qt::Key_PageUp})
        shortcut(previous, [this] { selectNeighbourTab(-1); });
    for (int i = 0; i < kTabCount; ++i)
        shortcut(Qt::CTRL | Qt::Key(Qt::Key_1 + i), [this, i] { Image_TabClick(i); });
}

void TForm_Main::selectNeighbourTab(int step)
{
    Image_TabClick((m_tabIndex + step + kTabCount) % kTabCount);
}

// Space and Enter on a picture are its click, which the picture reports itself; the arrow keys
// and the message bar's keys are taken here, before the picture sees them.
bool TForm_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == Image_Slide_Button)
        return knobKey(key);
    if (watched == Image_Message_Base && isPress(key)) {
        Image_Message_BaseDblClick();
        return true;
    }
    for (int i = 0; i < kTabCount; ++i)
        if (watched == Image_Tab_On[i] || watched == Image_Tab_Off[i])
            return tabKey(i, key);
    return QWidget::eventFilter(watched, event);
}

bool TForm_Main::knobKey(int key)
{
    const int left = Image_Slide_Button->x();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        placeKnob(left - kKnobStep);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Up:
        placeKnob(left + kKnobStep);
        return true;
    case Qt::Key_Home:
        placeKnob(formmain::kSlideKnobLeftMin);
        return true;
    case Qt::Key_End:
        placeKnob(formmain::kSlideKnobLeftMax);
        return true;
    default:
        return false;
    }
}

bool TForm_Main::tabKey(int index, int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    Image_TabClick((index + (key == Qt::Key_Left ? -1 : 1) + kTabCount) % kTabCount);
    return true;
}
