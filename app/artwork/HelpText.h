/*
 * Holds the help text as four constant arrays of heading and body pairs, one array for each
 * column. The arrays take their length from their initialisers, so a section can be added without
 * changing a count. Long bodies are written as neighbouring literals that the compiler joins with
 * nothing between them, so a piece that ends inside a sentence needs its own trailing blank.
 */
#pragma once

// The operator's guide printed on the help screen, column by column. Plain text; a line break
// starts a new paragraph.
namespace artwork::help {

// Filled by position, heading first. Both pointers refer to string literals, which live as long as
// the program, so nothing here is owned or freed.
struct Section {
    const char *heading;
    const char *body;
};

inline constexpr char kTitle[] = "How to work with Zevurer-Oviv";

// The first body holds one line break and so makes two paragraphs: what happens at each
// connection, and what is asked only the first time.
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

inline constexpr Section kColumn2[] = {
    {"Set band",
     "CWL/FWHM: the centre wavelength and the bandwidth; SW/LW: the band's two edges; all in nm. "
     "A click empties a field. Go moves the filter there, Reset homes the motors."},
    {"Scan",
     "START, END, STEP and FWHM in nm, Time delay in seconds per step. Go starts the scan and "
     "stops it again."},
    {"List window",
     "List, beside the scan tab's Go: bands for imaging (CWL, FWHM, dwell), typed or from a CSV "
     "file, stepped or run timed."},
    {"Position view", "The table's range and the band set now."},
};

// Two line breaks split the message bar's body into three paragraphs: the colours, the ERRDV
// codes, and the codes for a band or scan outside the table.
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

// The text is fixed at compile time: it names port 5050 even when PortNum or --port has chosen
// another.
inline constexpr Section kColumn4[] = {
    {"Remote control",
     "TCP port 5050 (PortNum, or --port), one client at a time, a command per line ended by CR: "
     "VER, STATE, RESET, SETC,cwl,fwhm, SETR,sw,lw, SCAN,start,end,fwhm,step,delay, STOP, ECODE, "
     "ETEXT, ECLEAR, GETB, GETP, GETG, *IDN?. The panels then show \"Remote\"."},
    {"Records",
     "Moves: Records/<date>.csv; runs and scans: Records/runs; in the data folder (--help "
     "names it)."},
    {"Window",
     "Drag the title to move the window; OPACITY lets the desktop show through. DebugMode=1 in "
     "VudaDoruzada.ini logs the serial traffic in Log; a double click on the message bar then "
     "shows the table."},
};

}
