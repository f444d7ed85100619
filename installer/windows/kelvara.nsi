; SPDX-License-Identifier: MIT
; The Kelvara installer for 64-bit Windows 10 and 11, built by
; scripts/build-windows with Debian's makensis:
;
;   makensis -DVERSION=2.0.0 -DBUILD_DIR=/path/to/build-windows -DOUTFILE=... kelvara.nsi
;
; It installs for every user of the machine into Program Files, adds a Start
; menu entry and an entry in Add/Remove Programs, and opens Geom files (.geo)
; in the dialog. Silent with /S, the uninstaller too. The uninstaller removes
; every file, folder, shortcut and registry entry the installer made.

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

!include "LogicLib.nsh"
!include "x64.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvara"
!define GEOM_CLASS "Kelvara.GeomFile"
!define ANALYSIS_CLASS "Kelvara.AnalysisFile"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "Kelvara ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kelvara"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kelvara"
VIAddVersionKey /LANG=1033 "FileDescription" "Kelvara ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Kelvara needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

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

!ifdef HAVE_DIALOG
  CreateShortCut "$SMPROGRAMS\Kelvara.lnk" "$INSTDIR\kelvara-dialog.exe" "" "$INSTDIR\kelvara-dialog.exe" 0

  ; Geom files open in the dialog.
  WriteRegStr HKLM "Software\Classes\${GEOM_CLASS}" "" "Kelvara Geom file"
  WriteRegStr HKLM "Software\Classes\${GEOM_CLASS}\DefaultIcon" "" "$INSTDIR\kelvara-dialog.exe,0"
  WriteRegStr HKLM "Software\Classes\${GEOM_CLASS}\shell\open\command" "" '"$INSTDIR\kelvara-dialog.exe" --edit "%1"'
  WriteRegStr HKLM "Software\Classes\.geo" "" "${GEOM_CLASS}"
  WriteRegStr HKLM "Software\Classes\.geo\OpenWithProgids" "${GEOM_CLASS}" ""
!endif
!ifdef HAVE_PREVIEW
  CreateShortCut "$SMPROGRAMS\Kelvara Preview.lnk" "$INSTDIR\kelvara-preview.exe" "" "$INSTDIR\kelvara-preview.exe" 0

  ; Analysis geometry files open in the preview. .dat is a common suffix:
  ; Kelvara is offered for it, and becomes its program only when no other is.
  WriteRegStr HKLM "Software\Classes\${ANALYSIS_CLASS}" "" "VESTRA Analysis geometry file"
  WriteRegStr HKLM "Software\Classes\${ANALYSIS_CLASS}\DefaultIcon" "" "$INSTDIR\kelvara-preview.exe,0"
  WriteRegStr HKLM "Software\Classes\${ANALYSIS_CLASS}\shell\open\command" "" '"$INSTDIR\kelvara-preview.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.dat\OpenWithProgids" "${ANALYSIS_CLASS}" ""
  ReadRegStr $0 HKLM "Software\Classes\.dat" ""
  ${If} $0 == ""
    WriteRegStr HKLM "Software\Classes\.dat" "" "${ANALYSIS_CLASS}"
  ${EndIf}
!endif
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  ; Add/Remove Programs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvara"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "the Kelvara developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvara.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Kelvara.lnk"
  Delete "$SMPROGRAMS\Kelvara Preview.lnk"

  ; The suffixes are given back only where they still name Kelvara.
  ReadRegStr $0 HKLM "Software\Classes\.geo" ""
  ${If} $0 == "${GEOM_CLASS}"
    DeleteRegValue HKLM "Software\Classes\.geo" ""
  ${EndIf}
  DeleteRegValue HKLM "Software\Classes\.geo\OpenWithProgids" "${GEOM_CLASS}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.geo\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.geo"
  ReadRegStr $0 HKLM "Software\Classes\.dat" ""
  ${If} $0 == "${ANALYSIS_CLASS}"
    DeleteRegValue HKLM "Software\Classes\.dat" ""
  ${EndIf}
  DeleteRegValue HKLM "Software\Classes\.dat\OpenWithProgids" "${ANALYSIS_CLASS}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dat\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dat"
  DeleteRegKey HKLM "Software\Classes\${GEOM_CLASS}"
  DeleteRegKey HKLM "Software\Classes\${ANALYSIS_CLASS}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; Only what the installer put here; anything else the user left stays.
  Delete "$INSTDIR\kelvara.exe"
  Delete "$INSTDIR\kelvara-dialog.exe"
  Delete "$INSTDIR\kelvara-preview.exe"
  RMDir /r "$INSTDIR\uir"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
