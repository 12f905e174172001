#pragma once

#include <QLabel>

// The "Remote" marker of the set and scan panels. It reads "Remote" in red while a client is
// served, "Remote off" in silver once the operator has taken the instrument back, and is hidden
// otherwise. Shown, it reports a click, or Space or Enter while it has the keyboard focus: the
// operator's way to switch between the two.
class RemoteMarker : public QLabel {
    Q_OBJECT
public:
    RemoteMarker(QWidget *parent, const QRect &place, int pixelSize);

    void showServing();
    void showRefusing();
    // Serving, refusing, or hidden when neither.
    void showMode(bool serving, bool refusing);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showText(const char *text, const QColor &colour, const char *hint);
};
