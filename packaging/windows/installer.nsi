; The Windows installer: per user, without administrator rights.
; makensis -DVERSION=3.31 -DSTAGE=<folder of the program> -DOUTFILE=<setup.exe>
;          -DLICENSEFILE=<licence page text> installer.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define APPNAME "Delist Planner"
!define APPFOLDER "delist-planner"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPFOLDER}"

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APPFOLDER}"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${STAGE}\delist-planner.ico"
!define MUI_UNICON "${STAGE}\delist-planner.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\delist-planner.exe"

!insertmacro MUI_PAGE_LICENSE "${LICENSEFILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Minimised: the program is a console program too (batch), and its console
  ; window closes as soon as the window starts.
  CreateShortCut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\delist-planner.exe" "" \
      "$INSTDIR\delist-planner.ico" 0 SW_SHOWMINIMIZED
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\delist-planner.ico"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTKEY}"
  ; The seller's own files (collection history, settings, kept login cookie)
  ; go only when the seller says so; a silent uninstall keeps them.
  ${If} ${FileExists} "$LOCALAPPDATA\${APPFOLDER}\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "同时删除你的采集历史、设置和记住的登录 Cookie 吗？$\r$\n($LOCALAPPDATA\${APPFOLDER})$\r$\n$\r$\nAlso remove your collection history, settings and kept login cookie?" \
        /SD IDNO IDNO keep
    RMDir /r "$LOCALAPPDATA\${APPFOLDER}"
    keep:
  ${EndIf}
SectionEnd
