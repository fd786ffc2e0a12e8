; zav-setup.exe: puts zav.scr into the system folder, where the screen-saver settings list it,
; registers its uninstaller with Apps and Features, and offers to make zav the current screen
; saver. "zav-setup.exe /S" installs without a question (zav then becomes the current saver).
;   Its pages and words are Japanese where Windows' user interface language is Japanese, English
; everywhere else (NSIS chooses). The file is UTF-8.
; Built by CMake: makensis -INPUTCHARSET UTF8 -DZAV_SCR=zav.scr -DOUTFILE=zav-setup.exe
;   -DVERSION=1.0 zav-setup.nsi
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
!insertmacro MUI_LANGUAGE "Japanese"

; Our own words, in each language.
LangString SectionMain ${LANG_ENGLISH} "zav screen saver"
LangString SectionMain ${LANG_JAPANESE} "zav スクリーンセーバー"
LangString SectionCurrent ${LANG_ENGLISH} "Make zav the current screen saver"
LangString SectionCurrent ${LANG_JAPANESE} "zav を現在のスクリーンセーバーにする"
LangString ReplacedAtStart ${LANG_ENGLISH} "zav.scr is in use: Windows puts the new one in its place when it next starts"
LangString ReplacedAtStart ${LANG_JAPANESE} "zav.scr は使用中です。次に Windows が起動したときに新しいものに置き換わります"
LangString RemovedAtStart ${LANG_ENGLISH} "zav.scr is in use: Windows removes it when it next starts"
LangString RemovedAtStart ${LANG_JAPANESE} "zav.scr は使用中です。次に Windows が起動したときに削除されます"

Section "$(SectionMain)" main
  SectionIn RO
  SetOutPath "$SYSDIR"
  ; Beside a zav.scr that runs (the saver, or the settings' preview), which cannot be replaced
  ; now: Windows puts the new one in its place when it next starts.
  File "/oname=zav.scr.new" "${ZAV_SCR}"
  Delete "$SYSDIR\zav.scr"
  ClearErrors
  Rename /REBOOTOK "$SYSDIR\zav.scr.new" "$SYSDIR\zav.scr"
  IfRebootFlag 0 +3
    DetailPrint "$(ReplacedAtStart)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(ReplacedAtStart)" /SD IDOK
  CreateDirectory "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(SectionMain)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\zav.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "zav"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" 1500  ; KB
SectionEnd

Section "$(SectionCurrent)" current
  ; ScreenSaveActive as it was before the first install, for the uninstaller to put back
  ; ("none": there was no such value).
  ClearErrors
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "ScreenSaveActiveBefore"
  IfErrors 0 recorded
    ClearErrors
    ReadRegStr $0 HKCU "Control Panel\Desktop" "ScreenSaveActive"
    IfErrors 0 +2
      StrCpy $0 "none"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "ScreenSaveActiveBefore" $0
  recorded:
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$SYSDIR\zav.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
SectionEnd

Section "Uninstall"
  ; A zav.scr that runs (the saver, or the settings' preview) cannot be removed now: Windows
  ; removes it when it next starts.
  ClearErrors
  Delete /REBOOTOK "$SYSDIR\zav.scr"
  Delete /REBOOTOK "$SYSDIR\zav.scr.new"
  IfRebootFlag 0 removed
    ; Said in the uninstaller's details and in a box of its own (not when silent).
    DetailPrint "$(RemovedAtStart)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(RemovedAtStart)" /SD IDOK
  removed:
  ; The current screen saver only if it is still zav, and ScreenSaveActive as it was found.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  StrCmp $0 "$SYSDIR\zav.scr" 0 restored
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    ClearErrors
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "ScreenSaveActiveBefore"
    IfErrors restored
    StrCmp $1 "none" 0 +3
      DeleteRegValue HKCU "Control Panel\Desktop" "ScreenSaveActive"
      Goto restored
    WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" $1
  restored:
  DeleteRegKey HKCU "Software\zav"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
