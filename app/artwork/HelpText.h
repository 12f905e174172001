#pragma once

// The operator's guide printed on the help screen, column by column. Plain text; a line break
// starts a new paragraph.
namespace artwork::help {

struct Section {
    const char *heading;
    const char *body;
};

inline constexpr char kTitle[] = "How to work with Zevurer-Oviv";

inline constexpr Section kColumn1[] = {
    {"Connecting",
     "Switch the filter on and plug in its USB cable. The program looks for it by itself, one "
     "serial port a second (\"Searching device...\"). Once found, it reads the filter's data, "
     "loads its calibration table, homes the motors and shows \"Device ready.\" in green.\n"
     "The first time a filter is connected you are asked once for its calibration file, the CSV "
     "file delivered with it (named date_model_serial.csv). A copy is kept in the Cal folder."},
    {"Tabs",
     "Set band: drive the filter to one band. Scan: step the centre wavelength automatically. "
     "Help: this page. Tabs and the close button wait while the filter is working."},
};

inline constexpr Section kColumn2[] = {
    {"Set band",
     "CWL/FWHM: type the centre wavelength and the bandwidth in nm. SW/LW: type the short and "
     "the long edge of the band in nm. Clicking a field empties it; one decimal counts.\n"
     "Go checks the band against the calibration table and moves the filter there. Reset homes "
     "the motors. The label on the right names the filter and its range."},
    {"Scan",
     "START and END: first and last CWL (nm). FWHM: the bandwidth kept during the scan. STEP: "
     "CWL step (nm). Time delay: seconds spent on each step. Go starts the scan; Go again "
     "stops it. Reset homes the motors."},
    {"Position view",
     "Shows the table's wavelength range and the band now set: CWL, FWHM and both edges."},
};

inline constexpr Section kColumn3[] = {
    {"Message bar",
     "Green: done. Grey: working, or a notice. Yellow: a scan is running. Red: an error, with "
     "a code.\n"
     "ERRDV: the filter or its calibration file. ERRDV01: no filter found, check cable and "
     "power. ERRDV02: connection lost; the program reconnects by itself. ERRDV08: the chosen "
     "file belongs to another filter. ERRDV10 to ERRDV20: no usable calibration file; restart "
     "the program to be asked again.\n"
     "ERRSE: the band asked for is outside the table. ERRSC: the scan asked for is not "
     "possible. The message tells the limit."},
};

inline constexpr Section kColumn4[] = {
    {"Remote control",
     "A program on this or another PC can drive the filter over TCP, port 5050 (PortNum in "
     "VudaDoruzada.ini), one client at a time. Each command and each reply ends with a carriage "
     "return: VER, STATE, RESET, SETC,cwl,fwhm, SETR,sw,lw, SCAN,start,end,fwhm,step,delay, STOP, "
     "ECODE, ETEXT, ECLEAR.\n"
     "While a client is connected the panels show \"Remote\" and lock your buttons; they unlock "
     "when it disconnects."},
    {"Window",
     "Drag the title to move the window; the OPACITY slide lets what lies behind show through. "
     "With DebugMode=1 in VudaDoruzada.ini the serial traffic is logged in the Log folder and a "
     "double click on the message bar shows the calibration table."},
};

}
