#pragma once

#include <QLabel>

// The "Remote" marker of the set and scan panels. It reads "Remote" in red while a client is
// served, "Remote off" in silver once the operator has taken the instrument back, and is hidden
// otherwise. Shown, it reports a click: the operator's way to switch between the two.
class RemoteMarker : public QLabel {
    Q_OBJECT
public:
    explicit RemoteMarker(QWidget *parent);

    void showServing();
    void showRefusing();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showText(const char *text, QRgb colour, const char *hint);
};
