#pragma once

#include <QPixmap>
#include <QWidget>

// A fixed picture of the skin, drawn to the widget's size, that reports the mouse the way the
// borderless window and the panels need it: a click is a left press and release inside the
// picture, moves are reported while a button is held. A picture made focusable takes part in
// the Tab order, shows its focus with a ring and is pressed with Space or Enter. Disabled, it
// ignores mouse and keyboard like any other widget.
class ClickablePicture : public QWidget {
    Q_OBJECT
public:
    // Sized to the picture (in the window's pixels, whatever its pixel ratio), with its top
    // left corner at position.
    ClickablePicture(const QString &name, const QPixmap &picture, QPoint position, QWidget *parent);
    // Drawn into place, stretched where the sizes differ.
    ClickablePicture(const QString &name, const QPixmap &picture, const QRect &place, QWidget *parent);

    const QPixmap &picture() const { return m_picture; }
    void setFocusable(bool focusable);

signals:
    void pressed(Qt::MouseButton button, QPoint position);
    void moved(QPoint position);
    void released(QPoint position);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPixmap m_picture;
    bool m_pressedInside = false;
};
