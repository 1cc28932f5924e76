; The Windows installer: per user, without administrator rights.
; makensis -DVERSION=3.31 -DSTAGE=<folder of the program> -DOUTFILE=<setup.exe>
;          -DLICENSEFILE=<licence page text> installer.nsi
; The stage holds installed-files.txt, the list of every file and folder it
; installs (folders after their files, deepest first): the uninstaller removes
; exactly those, and the folder only when nothing else is left in it.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define APPNAME "Delist Planner"
; The Chinese name beside it, so that a search for 淘宝 or 下架 finds it.
!define FULLNAME "Delist Planner 淘宝宝贝上下架时间优化分析"
!define APPFOLDER "delist-planner"
!define FILELIST "installed-files.txt"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPFOLDER}"

Name "${FULLNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APPFOLDER}"
InstallDirRegKey HKCU "${UNINSTKEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${STAGE}\delist-planner.ico"
!define MUI_UNICON "${STAGE}\delist-planner.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\delist-planner.exe"
; The finish page offers the desktop shortcut (a silent install makes none).
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_TEXT "在桌面上创建快捷方式 / Create a desktop shortcut"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION MakeDesktopShortcut

; What the uninstaller did with the weekly watch's task, said on its last page.
Var UnTaskNote

!insertmacro MUI_PAGE_LICENSE "${LICENSEFILE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(^NameDA) 已卸载。/ It is uninstalled.$\r$\n$\r$\n$UnTaskNote"
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

; A chosen folder that holds something and is no earlier install of the
; program gets a folder of the program's own inside it: the uninstaller must
; never touch what was there before.
Function ChooseOwnFolder
  ${If} ${FileExists} "$INSTDIR\${FILELIST}"
    Return
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    Return
  ${EndIf}
  FindFirst $0 $1 "$INSTDIR\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      FindClose $0
      StrCpy $INSTDIR "$INSTDIR\${APPFOLDER}"
      DetailPrint "$INSTDIR"
      Return
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
FunctionEnd

; Removes what the list in $INSTDIR names, and nothing outside $INSTDIR: a
; line that climbs out (..) or names a drive is skipped.
!macro RemoveListed UN
Function ${UN}RemoveListed
  ClearErrors
  FileOpen $0 "$INSTDIR\${FILELIST}" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileRead $0 $1
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    ; Without the line's end.
    ${Do}
      StrCpy $2 $1 1 -1
      ${If} $2 == "$\r"
      ${OrIf} $2 == "$\n"
        StrCpy $1 $1 -1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    StrCpy $3 ""
    StrLen $6 $1
    StrCpy $7 0
    ${While} $7 < $6
      StrCpy $8 $1 2 $7
      StrCpy $9 $1 1 $7
      ${If} $8 == ".."
      ${OrIf} $9 == ":"
        StrCpy $3 "outside"
      ${EndIf}
      IntOp $7 $7 + 1
    ${EndWhile}
    StrCpy $5 $1 1
    ${If} $1 == ""
    ${OrIf} $3 != ""
    ${OrIf} $5 == "\"
      ${Continue}
    ${EndIf}
    StrCpy $2 $1 1 -1
    ${If} $2 == "\"
      RMDir "$INSTDIR\$1"
    ${Else}
      Delete "$INSTDIR\$1"
    ${EndIf}
  ${Loop}
  FileClose $0
FunctionEnd
!macroend
!insertmacro RemoveListed ""
!insertmacro RemoveListed "un."

Function MakeDesktopShortcut
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$DESKTOP\${FULLNAME}.lnk" "$INSTDIR\delist-planner.exe" "" \
      "$INSTDIR\delist-planner.ico" 0
FunctionEnd

Section "Install"
  Call ChooseOwnFolder
  ; An earlier install's files go first, so the list names what is there.
  Call RemoveListed
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in the seller's documents, where its
  ; first file dialog then opens (not in the program's folder).
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\${FULLNAME}.lnk" "$INSTDIR\delist-planner.exe" "" \
      "$INSTDIR\delist-planner.ico" 0
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayName" "${FULLNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTKEY}" "Publisher" "${APPNAME}"
  WriteRegStr HKCU "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\delist-planner.ico"
  WriteRegStr HKCU "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTKEY}" "NoRepair" 1
SectionEnd

; The weekly watch's task (delist-planner watch schedule, or 【6】) would start
; the removed program every week: removed when it is there, and said so.
!define WATCHTASK "DelistPlannerWatch"
Function un.RemoveWatchTask
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Query /TN ${WATCHTASK}'
  Pop $0
  ${If} $0 != 0
    StrCpy $UnTaskNote "没有找到每周关注的计划任务。$\r$\nNo weekly watch task was found."
  ${Else}
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /TN ${WATCHTASK} /F'
    Pop $0
    ${If} $0 == 0
      StrCpy $UnTaskNote "已删除每周关注的计划任务 ${WATCHTASK}。$\r$\nThe weekly watch task ${WATCHTASK} is removed."
    ${Else}
      StrCpy $UnTaskNote "每周关注的计划任务 ${WATCHTASK} 没有删除：请在“任务计划程序”里删除它。$\r$\nThe weekly watch task ${WATCHTASK} could not be removed: delete it in the Task Scheduler."
    ${EndIf}
  ${EndIf}
  DetailPrint "$UnTaskNote"
  ; The task's definition as the program kept it: the status reads it.
  Delete "$LOCALAPPDATA\${APPFOLDER}\watch-task.xml"
FunctionEnd

Section "Uninstall"
  Call un.RemoveWatchTask
  Delete "$SMPROGRAMS\${FULLNAME}.lnk"
  Delete "$DESKTOP\${FULLNAME}.lnk"
  Call un.RemoveListed
  Delete "$INSTDIR\${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when nothing else is left in it: a seller's file keeps it.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTKEY}"
  ; The seller's own files (collection history, settings, kept login cookie)
  ; go only when the seller says so; a silent uninstall keeps them. Earlier
  ; versions kept the window's layout in the registry: that goes with them.
  ${If} ${FileExists} "$LOCALAPPDATA\${APPFOLDER}\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "同时删除你的采集历史、设置和记住的登录 Cookie 吗？$\r$\n($LOCALAPPDATA\${APPFOLDER})$\r$\n$\r$\nAlso remove your collection history, settings and kept login cookie?" \
        /SD IDNO IDNO keep
    RMDir /r "$LOCALAPPDATA\${APPFOLDER}"
    DeleteRegKey HKCU "Software\${APPFOLDER}"
    keep:
  ${EndIf}
SectionEnd
