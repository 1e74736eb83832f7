// There is no native dialog manager yet: no dialog window can be created, so
// DialogBoxParamA fails as Windows does for a template it cannot build (-1),
// and the control, drawing and picker calls, which could only name windows
// of such a dialog, find none.
#include "platform/win32.h"

extern "C" {

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) { return -1; }
BOOL EndDialog(HWND, INT_PTR) { return FALSE; }
HWND GetDlgItem(HWND, int) { return nullptr; }
BOOL SetDlgItemInt(HWND, int, UINT, BOOL) { return FALSE; }
int SetScrollInfo(HWND, int, const SCROLLINFO*, BOOL) { return 0; }
BOOL CheckDlgButton(HWND, int, UINT) { return FALSE; }
BOOL CheckRadioButton(HWND, int, int, int) { return FALSE; }
UINT IsDlgButtonChecked(HWND, int) { return BST_UNCHECKED; }

HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 0; }
BOOL GetClientRect(HWND, RECT*) { return FALSE; }
int FillRect(HDC, const RECT*, HBRUSH) { return 0; }
HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }

BOOL ChooseColorA(CHOOSECOLORA*) { return FALSE; }

}  // extern "C"
