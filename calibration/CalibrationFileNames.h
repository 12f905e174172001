#pragma once

#include <QString>
#include <QStringView>

// The names around the calibration file: the instrument's identity that the kept file is
// named after, the kept file's name and the test of a delivered file's name.
namespace calibration {

// The model and serial the instrument reported are fit to name a file in the calibration
// folder: the right lengths, and no character that could leave the folder or that a file
// name cannot hold on any platform the program runs on.
bool isUsableIdentity(bool informationValid, QStringView model, QStringView serial);

// model + "_" + serial + ".csv"; only meaningful for a usable identity.
QString keptFileName(QStringView model, QStringView serial);

// The delivered file's name (without its folder) belongs to this instrument: 30 characters,
// a delivery date from 2018 on, then the model and serial exactly, case included.
bool isDeliveredFileNameFor(QStringView fileName, QStringView model, QStringView serial);

}
