// The numbers of zav.scr's resources: the settings dialog and its controls. The pattern files
// are RCDATA resources named by their file names.
#pragma once

#define IDD_SETTINGS 100
#define IDC_BENCHMARK 101
#define IDC_SPEED_UP 102
#define IDC_SCALING 103
#define IDC_ASPECT 104
#define IDC_SHOW_FPS 105
