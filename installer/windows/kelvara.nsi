; SPDX-License-Identifier: MIT
; The Kelvara installer for 64-bit Windows 10 and 11, built by
; scripts/build-windows with Debian's makensis:
;
;   makensis -DVERSION=2.0.0.0 -DBUILD_DIR=/path/to/build-windows -DOUTFILE=... kelvara.nsi
;
; (-DSIGN_COMMAND=... signs the uninstaller; see scripts/sign-windows-file.)
;
; It installs either just for the user who runs it or for every user of the
; machine:
;
;   just for me      no administrator rights needed: the programs in
;                    %LOCALAPPDATA%\Programs\Kelvara, the Start menu entries,
;                    the file associations (HKCU\Software\Classes) and the
;                    entry in Settings > Apps all belong to this user; nothing
;                    is written under HKLM or Program Files;
;   for all users    needs administrator rights: Program Files, the common
;                    Start menu, HKLM.
;
; The first page asks, and offers to add Kelvara's folder to the PATH (the
; user's PATH for a per-user installation, the machine's for all users);
; that is off unless chosen. Silently:
;
;   kelvara-...-setup.exe /S /CurrentUser [/AddToPath] [/D=FOLDER]
;   kelvara-...-setup.exe /S /AllUsers [/AddToPath] [/D=FOLDER]
;
; Without /CurrentUser or /AllUsers an administrator installs for all users,
; anybody else for themselves. The uninstaller (silent with /S) removes every
; file, folder, shortcut and registry entry the installer made, and from the
; PATH exactly the entry it added; the user's own files stay.

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef BUILD_DIR
  !error "BUILD_DIR is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "kelvara-${VERSION}-setup.exe"
!endif

; Parts that exist only once their programs are built.
!if /FileExists "${BUILD_DIR}/kelvara-dialog.exe"
  !define HAVE_DIALOG
!endif
!if /FileExists "${BUILD_DIR}/kelvara-preview.exe"
  !define HAVE_PREVIEW
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvara"
!define GEOM_CLASS "Kelvara.GeomFile"
!define ANALYSIS_CLASS "Kelvara.AnalysisFile"
!define SHCNE_ASSOCCHANGED 0x08000000
!define USER_ENVIRONMENT "Environment"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The predefined keys as handles, sign-extended as 64-bit Windows has them.
!define HKEY_CURRENT_USER -2147483647
!define HKEY_LOCAL_MACHINE -2147483646
!define ERROR_FILE_NOT_FOUND 2
!define ERROR_ELEVATION_REQUIRED 740

; With a certificate (scripts/build-windows --sign), the uninstaller is
; signed as it is written into the installer.
!ifdef SIGN_COMMAND
  !uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
!endif

Name "Kelvara ${VERSION}"
OutFile "${OUTFILE}"
; An administrator is asked to confirm, so that "for all users" can work;
; anybody else runs it with their own rights and installs for themselves.
RequestExecutionLevel highest
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "Kelvara"
VIAddVersionKey /LANG=1033 "FileDescription" "Kelvara ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence"

Var IsAdmin       ; 1 when the setup runs with administrator rights
Var Mode          ; AllUsers or CurrentUser
Var DirGiven      ; 1 when /D= named the folder
Var AddToPath     ; 1 to add the folder to the PATH
Var EnvRoot       ; the registry root of the PATH chosen: HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
Var EnvKey        ; the key under it that holds Path
Var MeButton
Var AllButton
Var PathBox

Page custom ModePage ModePageLeave
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; --- Install mode ----------------------------------------------------------

!macro SetMode UN
Function ${UN}SetMode
  ${If} $Mode == "AllUsers"
    SetShellVarContext all
    StrCpy $EnvRoot ${HKEY_LOCAL_MACHINE}
    StrCpy $EnvKey "${MACHINE_ENVIRONMENT}"
  ${Else}
    SetShellVarContext current
    StrCpy $EnvRoot ${HKEY_CURRENT_USER}
    StrCpy $EnvKey "${USER_ENVIRONMENT}"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro SetMode ""
!insertmacro SetMode "un."

Function DefaultFolder
  ${If} $DirGiven != 1
    ${If} $Mode == "AllUsers"
      StrCpy $INSTDIR "$PROGRAMFILES64\Kelvara"
    ${Else}
      ; The user's own program folder (FOLDERID_UserProgramFiles).
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Kelvara"
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro ReadRights
  StrCpy $IsAdmin 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Kelvara needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  !insertmacro ReadRights
  StrCpy $DirGiven 0
  ${If} $INSTDIR != ""
    StrCpy $DirGiven 1
  ${EndIf}
  ${If} $IsAdmin == 1
    StrCpy $Mode "AllUsers"
  ${Else}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  StrCpy $AddToPath 0
  ${GetParameters} $R0
  StrCpy $R2 0
  StrCpy $R3 0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $R2 1
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $R3 1
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ${If} $R2 == 1
  ${AndIf} $R3 == 1
    MessageBox MB_OK|MB_ICONSTOP "Choose one of /CurrentUser and /AllUsers." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AddToPath" $R1
  ${IfNot} ${Errors}
    StrCpy $AddToPath 1
  ${EndIf}
  ${If} $Mode == "AllUsers"
  ${AndIf} $IsAdmin != 1
    MessageBox MB_OK|MB_ICONSTOP "Installing Kelvara for all users needs administrator rights. Start the setup with Run as administrator, or install just for yourself (/CurrentUser)." /SD IDOK
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
  Call SetMode
  Call DefaultFolder
FunctionEnd

Function ModePage
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 12u "Install Kelvara for:"
  Pop $0
  ${NSD_CreateRadioButton} 10u 16u -10u 12u "&Just for me (no administrator rights needed)"
  Pop $MeButton
  ${NSD_CreateRadioButton} 10u 32u -10u 12u "For &all users of this computer"
  Pop $AllButton
  ${If} $IsAdmin != 1
    EnableWindow $AllButton 0
    ${NSD_CreateLabel} 22u 46u -22u 20u "That needs administrator rights: start the setup with Run as administrator."
    Pop $0
  ${EndIf}
  ${If} $Mode == "AllUsers"
    ${NSD_Check} $AllButton
  ${Else}
    ${NSD_Check} $MeButton
  ${EndIf}
  ${NSD_CreateCheckbox} 0 74u 100% 12u "Add Kelvara's folder to the &PATH, to type kelvara in a command prompt"
  Pop $PathBox
  ${If} $AddToPath == 1
    ${NSD_Check} $PathBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $AllButton $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode "AllUsers"
  ${Else}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ${NSD_GetState} $PathBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AddToPath 1
  ${Else}
    StrCpy $AddToPath 0
  ${EndIf}
  Call SetMode
  Call DefaultFolder
FunctionEnd

; --- PATH ------------------------------------------------------------------
; The setup reads and writes strings of at most 1024 characters, so a PATH
; longer than that is left alone (with a note in the details) rather than
; written back cut short.

; Pushes the length in characters of the Path value under $EnvRoot\$EnvKey,
; 0 when there is none.
!macro PathLength UN
Function ${UN}PathLength
  Push $0
  Push $1
  StrCpy $1 0
  System::Call 'advapi32::RegGetValueW(p $EnvRoot, w "$EnvKey", w "Path", i 0x0000ffff, p 0, p 0, *i 0 r1) i .r0'
  ${If} $0 == ${ERROR_FILE_NOT_FOUND}
    StrCpy $1 0
  ${Else}
    IntOp $1 $1 / 2
  ${EndIf}
  Exch $1
  Exch
  Pop $0
FunctionEnd
!macroend
!insertmacro PathLength ""
!insertmacro PathLength "un."

Function AddFolderToPath
  Call PathLength
  Pop $0
  StrLen $1 $INSTDIR
  IntOp $1 $1 + $0
  ${If} $1 >= 1000
    DetailPrint "The PATH is too long to change here; add $INSTDIR to it yourself."
    Return
  ${EndIf}
  ${If} $0 == 0
    StrCpy $2 ""
  ${Else}
    ReadRegStr $2 SHCTX "$EnvKey" "Path"
  ${EndIf}
  ; Already there: nothing to add, and nothing for the uninstaller to take away.
  ${WordReplace} ";$2;" ";$INSTDIR;" ";" "+1" $3
  ${If} $3 != ";$2;"
    DetailPrint "The PATH already holds $INSTDIR."
    Return
  ${EndIf}
  ${If} $2 == ""
    StrCpy $2 "$INSTDIR"
  ${Else}
    StrCpy $2 "$2;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr SHCTX "$EnvKey" "Path" "$2"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "Added to the PATH: $INSTDIR"
FunctionEnd

; Takes from the PATH the entry the installer added (named by PathEntry in
; the uninstall key), and nothing else.
Function un.RemoveFolderFromPath
  ReadRegStr $4 SHCTX "${UNINSTALL_KEY}" "PathEntry"
  ${If} $4 == ""
    Return
  ${EndIf}
  Call un.PathLength
  Pop $0
  ${If} $0 == 0
    Return
  ${EndIf}
  ${If} $0 >= 1000
    DetailPrint "The PATH is too long to change here; take $4 out of it yourself."
    Return
  ${EndIf}
  ReadRegStr $2 SHCTX "$EnvKey" "Path"
  ${If} $2 == $4
    ; The installer made the value: it goes.
    DeleteRegValue SHCTX "$EnvKey" "Path"
  ${Else}
    ; The entry goes, wherever it stands now, and the rest stays as it is:
    ; ";A;ENTRY;B;" becomes ";A;B;", then "A;B".
    ${WordReplace} ";$2;" ";$4;" ";" "+1" $3
    ${If} $3 == ";$2;"
      Return
    ${EndIf}
    StrCpy $3 $3 "" 1
    StrCpy $3 $3 -1
    WriteRegExpandStr SHCTX "$EnvKey" "Path" "$3"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "Taken from the PATH: $4"
FunctionEnd

; --- Installing ------------------------------------------------------------

Section "Kelvara"
  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}/kelvara.exe"
!ifdef HAVE_DIALOG
  File "${BUILD_DIR}/kelvara-dialog.exe"
!endif
!ifdef HAVE_PREVIEW
  File "${BUILD_DIR}/kelvara-preview.exe"
!endif
  SetOutPath "$INSTDIR\uir"
  File "${BUILD_DIR}/uir/*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; SHCTX is HKLM for all users and HKCU just for this user.
!ifdef HAVE_DIALOG
  CreateShortCut "$SMPROGRAMS\Kelvara.lnk" "$INSTDIR\kelvara-dialog.exe" "" "$INSTDIR\kelvara-dialog.exe" 0

  ; Geom files open in the dialog.
  WriteRegStr SHCTX "Software\Classes\${GEOM_CLASS}" "" "Kelvara Geom file"
  WriteRegStr SHCTX "Software\Classes\${GEOM_CLASS}\DefaultIcon" "" "$INSTDIR\kelvara-dialog.exe,0"
  WriteRegStr SHCTX "Software\Classes\${GEOM_CLASS}\shell\open\command" "" '"$INSTDIR\kelvara-dialog.exe" --edit "%1"'
  WriteRegStr SHCTX "Software\Classes\.geo" "" "${GEOM_CLASS}"
  WriteRegStr SHCTX "Software\Classes\.geo\OpenWithProgids" "${GEOM_CLASS}" ""
!endif
!ifdef HAVE_PREVIEW
  CreateShortCut "$SMPROGRAMS\Kelvara Preview.lnk" "$INSTDIR\kelvara-preview.exe" "" "$INSTDIR\kelvara-preview.exe" 0

  ; Analysis geometry files open in the preview. .dat is a common suffix:
  ; Kelvara is offered for it, and becomes its program only when no other
  ; is, for this user or for the machine.
  WriteRegStr SHCTX "Software\Classes\${ANALYSIS_CLASS}" "" "VESTRA Analysis geometry file"
  WriteRegStr SHCTX "Software\Classes\${ANALYSIS_CLASS}\DefaultIcon" "" "$INSTDIR\kelvara-preview.exe,0"
  WriteRegStr SHCTX "Software\Classes\${ANALYSIS_CLASS}\shell\open\command" "" '"$INSTDIR\kelvara-preview.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.dat\OpenWithProgids" "${ANALYSIS_CLASS}" ""
  ReadRegStr $0 HKCU "Software\Classes\.dat" ""
  ReadRegStr $1 HKLM "Software\Classes\.dat" ""
  ${If} $0 == ""
  ${AndIf} $1 == ""
    WriteRegStr SHCTX "Software\Classes\.dat" "" "${ANALYSIS_CLASS}"
  ${EndIf}
!endif
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; Settings > Apps (Add/Remove Programs), for this user or for all.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Kelvara"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the Kelvara developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvara.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

  ${If} $AddToPath == 1
    Call AddFolderToPath
  ${EndIf}
SectionEnd

; --- Uninstalling ----------------------------------------------------------

; The installation this uninstaller belongs to is the one whose uninstall
; entry names its folder: the user's own, else the machine's.
Function un.onInit
  SetRegView 64
  !insertmacro ReadRights
  StrCpy $Mode "CurrentUser"
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
      StrCpy $Mode "AllUsers"
    ${EndIf}
  ${EndIf}
  ${If} $Mode == "AllUsers"
  ${AndIf} $IsAdmin != 1
    MessageBox MB_OK|MB_ICONSTOP "Kelvara is installed for all users; removing it needs administrator rights." /SD IDOK
    SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
    Quit
  ${EndIf}
  Call un.SetMode
FunctionEnd

Section "Uninstall"
  Call un.RemoveFolderFromPath

  Delete "$SMPROGRAMS\Kelvara.lnk"
  Delete "$SMPROGRAMS\Kelvara Preview.lnk"

  ; The suffixes are given back only where they still name Kelvara.
  ReadRegStr $0 SHCTX "Software\Classes\.geo" ""
  ${If} $0 == "${GEOM_CLASS}"
    DeleteRegValue SHCTX "Software\Classes\.geo" ""
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.geo\OpenWithProgids" "${GEOM_CLASS}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.geo\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.geo"
  ReadRegStr $0 SHCTX "Software\Classes\.dat" ""
  ${If} $0 == "${ANALYSIS_CLASS}"
    DeleteRegValue SHCTX "Software\Classes\.dat" ""
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\.dat\OpenWithProgids" "${ANALYSIS_CLASS}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.dat\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.dat"
  DeleteRegKey SHCTX "Software\Classes\${GEOM_CLASS}"
  DeleteRegKey SHCTX "Software\Classes\${ANALYSIS_CLASS}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; Only what the installer put here; anything else the user left stays.
  Delete "$INSTDIR\kelvara.exe"
  Delete "$INSTDIR\kelvara-dialog.exe"
  Delete "$INSTDIR\kelvara-preview.exe"
  RMDir /r "$INSTDIR\uir"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
