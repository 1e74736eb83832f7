// The Windows calls and types the plug-ins use. On Windows this is the real
// API; on Linux it declares the subset that platform/standin/ implements.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32

#include <windows.h>
#include <commdlg.h>

#define ORMEL_EXPORT extern "C"
#define ORMEL_CDECL __cdecl

#else

#define WINAPI
#define CALLBACK
// Default visibility keeps the function findable by dlsym even when the library is built with
// hidden symbols.
#define ORMEL_EXPORT extern "C" __attribute__((visibility("default")))
#define ORMEL_CDECL

// Fixed widths, because `long` has 64 bits on 64-bit Linux while LONG and DWORD have 32 on
// Windows.
typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef int32_t LONG;
// Pointer-sized, so that a message can carry an address in either parameter.
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef size_t SIZE_T;
// Red is in the lowest byte: 0x000000FF is pure red.
typedef DWORD COLORREF;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
// Plug-ins pass null for both.
typedef struct StandinSecurityAttributes* LPSECURITY_ATTRIBUTES;
typedef struct StandinOverlapped* LPOVERLAPPED;

// Handles point to distinct struct types, so passing an HWND for an HDC does not compile.
typedef struct StandinModule* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct StandinWindow* HWND;
typedef struct StandinGlobal* HGLOBAL;
typedef struct StandinDC* HDC;
typedef struct StandinBrush* HBRUSH;
// Untyped, so that DeleteObject takes a brush without a cast.
typedef void* HGDIOBJ;
// Cast to the function's real type before the call.
typedef void (*FARPROC)();

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef uintptr_t (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// By GDI convention right and bottom lie just outside: left 2, right 5 is three pixels wide.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO;

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    // An HWND despite its name, as in the Windows header.
    HWND hInstance;
    COLORREF rgbResult;
    // The caller's array of 16 colours.
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA;

#define TRUE 1
#define FALSE 0

// LoadLibraryA sends attach when it first loads a module; detach follows a refused attach or the
// last FreeLibrary.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040

// A failed CreateFileA returns this, not null, so a null test misses it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// All bits are set, so compare with this before testing single attributes, or a missing file looks
// hidden.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_WRITE_PROTECT 19
#define ERROR_SHARING_VIOLATION 32
#define ERROR_HANDLE_DISK_FULL 39
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_FILENAME_EXCED_RANGE 206
// Can also be the low half of a large file's size; on Windows GetLastError tells the two apart.
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_PAINT 0x000F
#define WM_USER 0x0400

// Windows uses the low four bits of `wParam` itself; mask with 0xFFF0 before comparing.
#define SC_CLOSE 0xF060

#define IDOK 1
#define IDCANCEL 2

#define SB_CTL 2
#define SB_LINELEFT 0
#define SB_LINERIGHT 1
#define SB_PAGELEFT 2
#define SB_PAGERIGHT 3
// Only this code and SB_THUMBTRACK carry a position in the high word of `wParam`.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_LEFT 6
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

#define SIF_RANGE 0x0001
#define SIF_POS 0x0004

#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define CC_RGBINIT 0x0001
#define CC_FULLOPEN 0x0002

#define VK_ESCAPE 0x1B

// For 0x00030001 LOWORD gives 1 and HIWORD 3. Both are unsigned: a position of -1 comes out as
// 65535.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
// The result is a number, not an address: do not dereference it. Natively GetProcAddress returns
// null for one.
#define MAKEINTRESOURCEA(i) ((LPSTR)((uintptr_t)((WORD)(i))))

extern "C" {

// Modules and resources.
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Each successful LoadLibraryA needs one call; the module stays until the last.
BOOL FreeLibrary(HMODULE module);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// Windows and messages.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
SHORT GetAsyncKeyState(int virtualKey);

// Global memory.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalHandle(const void* pointer);
HGLOBAL GlobalFree(HGLOBAL memory);

// Files.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);
DWORD GetFileType(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD high);
BOOL CloseHandle(HANDLE object);
BOOL MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags);
BOOL DeleteFileA(LPCSTR path);
DWORD GetFileAttributesA(LPCSTR path);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
DWORD GetLastError();
void SetLastError(DWORD error);

// The process.
DWORD GetCurrentProcessId();
// Subtract as DWORD to survive the wrap: 5 - 0xFFFFFFFB gives 10.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Dialogs.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                        DLGPROC dialogProc, LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Drawing.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
BOOL GetClientRect(HWND window, RECT* rect);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HBRUSH CreateSolidBrush(COLORREF colour);
// Frees a brush from CreateSolidBrush; a device context goes back through ReleaseDC instead.
BOOL DeleteObject(HGDIOBJ object);

// Common dialogs.
BOOL ChooseColorA(CHOOSECOLORA* choose);

}  // extern "C"

#endif
