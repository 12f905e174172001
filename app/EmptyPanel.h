#pragma once

#include <QWidget>

// Holds the scan panel's place in the window until that panel exists.
class EmptyPanel : public QWidget {
    Q_OBJECT
public:
    EmptyPanel(const QString &name, QWidget *parent);

    void Action_UpdateUI() {}
};
