; zav-setup.exe: puts zav.scr into the system folder, where the screen-saver settings list it,
; registers its uninstaller with Apps and Features, and offers to make zav the current screen
; saver. "zav-setup.exe /S" installs without a question (zav then becomes the current saver).
; Built by CMake: makensis -DZAV_SCR=zav.scr -DOUTFILE=zav-setup.exe -DVERSION=1.0 zav-setup.nsi
Unicode true
Target amd64-unicode  ; a 64-bit installer: the system folder is the real one, no redirection
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zav"

Name "zav"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\zav"  ; the uninstaller; zav.scr itself goes into $SYSDIR
BrandingText "zav ${VERSION}"

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "zav screen saver" main
  SectionIn RO
  SetOutPath "$SYSDIR"
  File "/oname=zav.scr" "${ZAV_SCR}"
  CreateDirectory "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "zav screen saver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\zav.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "zav"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" 1500  ; KB
SectionEnd

Section "Make zav the current screen saver" current
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$SYSDIR\zav.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
SectionEnd

Section "Uninstall"
  Delete "$SYSDIR\zav.scr"
  ; The current screen saver only if it is still zav.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  StrCmp $0 "$SYSDIR\zav.scr" 0 +2
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  DeleteRegKey HKCU "Software\zav"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
