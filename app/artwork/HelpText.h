/*
 * Holds the wording of the help screen as constant arrays, one for each column, whose entries pair
 * a heading with its body. The painter takes the entries in order from top to bottom and wraps
 * each paragraph to the column's width, so the way the literals are broken up here does not show
 * on the screen. Nothing shortens a text that is too long; helpTextFits() tells whether the
 * columns still fit.
 */
#pragma once

// The operator's guide printed on the help screen, column by column. Plain text; a line break
// starts a new paragraph.
namespace artwork::help {

// Points at string literals, which last as long as the program, so nothing here is owned or freed.
// The painter decodes both texts as UTF-8.
struct Section {
    const char *heading;
    // Neighbouring literals are joined with nothing between them, so a piece that ends inside a
    // sentence needs its closing blank, or two words run together.
    const char *body;
};

// Drawn on one line without wrapping, and its width is not part of what helpTextFits() measures.
inline constexpr char kTitle[] = "How to work with Zevurer-Oviv";

inline constexpr Section kColumn1[] = {
    {"Connecting",
     "Plug in the filter and switch it on. The program finds it, reads its data, loads its "
     "calibration table, homes the motors and shows \"Device ready.\"\n"
     "The first time, it asks once for the filter's calibration file (date_model_serial.csv) and "
     "keeps a copy in the Cal folder."},
    {"Tabs", "Set band, Scan, Help: they and the close button wait while the filter moves."},
    {"Keys",
     "Tab and Shift+Tab walk every control; Space or Enter presses it, Enter in a field is Go. "
     "Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+1, 2, 3 switch tabs; the arrow keys step the tabs and "
     "move OPACITY."},
};

// The two line breaks in the first body make three paragraphs, set 5 pixels apart.
inline constexpr Section kColumn2[] = {
    {"Set band",
     "CWL/FWHM: type the centre wavelength and the bandwidth.\n"
     "SW/LW: type the two edges of the band.\n"
     "All in nm; a click empties a field. Go moves the filter to the band, Reset homes the "
     "motors."},
    {"Scan",
     "START, END, STEP and FWHM in nm, Time delay in seconds per step. Go starts the scan and "
     "stops it again. Reset homes the motors."},
    {"Position view", "The table's range and the band set now."},
};

inline constexpr Section kColumn3[] = {
    {"Message bar",
     "Green: done. Grey: working. Yellow: scanning. Red: an error, with its code.\n"
     "ERRDV01: no filter found; check cable and power. ERRDV02: connection lost; the program "
     "looks for the filter again. ERRDV08: the file belongs to another filter. ERRDV10 to "
     "ERRDV20: no usable calibration file; restart to be asked again.\n"
     "ERRSE, ERRSC: the band or the scan asked for is outside the table; the text tells the "
     "limit."},
    {"Taking the filter back",
     "Click \"Remote\" and confirm: the remote client is let go and others are turned away until "
     "you click \"Remote off\"."},
};

// The port, commands, option and setting names are plain text here, so a change to one of them in
// the program does not reach this column until it is edited too.
inline constexpr Section kColumn4[] = {
    {"Remote control",
     "Lab software drives the filter over TCP port 5050 (PortNum in VudaDoruzada.ini, or "
     "--port), one client at a time, one command per line ended by a carriage return: VER, "
     "STATE, RESET, SETC,cwl,fwhm, SETR,sw,lw, SCAN,start,end,fwhm,step,delay, STOP, ECODE, "
     "ETEXT, ECLEAR; read back with GETB, GETP, GETG, *IDN?. While a client is connected the "
     "panels show \"Remote\" and lock the buttons."},
    {"Window",
     "Drag the title to move the window; OPACITY lets the desktop show through. DebugMode=1 in "
     "VudaDoruzada.ini (keep its Type line) logs the serial traffic in the Log folder; a double "
     "click on the message bar then shows the calibration table."},
};

}
