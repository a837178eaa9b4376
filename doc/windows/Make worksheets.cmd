@echo off
rem Double-clicked beside quadsheets.exe, makes a new folder of worksheets
rem with their PDFs: "worksheets", or "worksheets 2" up to "worksheets 99"
rem when that name is taken (by a folder or a file), never an existing one.
rem It says what it made and opens the folder. When it cannot, it says why,
rem removes the folder if it made one that stayed empty, and waits for a key
rem so that the window stays open to be read.
rem
rem Every path is used in quotes and expanded once, so that spaces, "&",
rem brackets and letters beyond ASCII in it are taken as they are.
rem QUADSHEETS_OPEN names the program that opens the folder (explorer; the
rem tests name one that records it).
setlocal EnableExtensions DisableDelayedExpansion
set "here=%~dp0"
set "program=%here%quadsheets.exe"
if not defined QUADSHEETS_OPEN set "QUADSHEETS_OPEN=explorer"

rem Opened from inside the zip, Windows unpacks this file alone into a
rem temporary folder whose path names the zip.
set "outside_zip=%here:.zip\=%"
if not "%outside_zip%"=="%here%" goto :inside_zip
if not exist "%program%" goto :no_program

set /a number=1
:next_name
if %number%==1 (set "name=worksheets") else (set "name=worksheets %number%")
set "folder=%here%%name%"
if exist "%folder%" goto :taken
mkdir "%folder%" 2>nul
if errorlevel 1 goto :not_made
goto :make
:taken
set /a number+=1
if %number% leq 99 goto :next_name
goto :all_taken
:not_made
rem Made by someone else in the meantime: the next name.
if exist "%folder%" goto :taken
goto :read_only

:make
echo Making the worksheets in "%folder%" ...
echo.
"%program%" --pdf -C "%folder%"
if errorlevel 1 goto :program_failed
set /a pdfs=0
set /a texts=0
rem Counted inside the folder: a pattern with a path is not matched everywhere.
pushd "%folder%"
for %%f in (*.PDF) do set /a pdfs+=1
for %%f in (*.QIZ *.KEY) do set /a texts+=1
popd
echo Made %pdfs% PDFs and %texts% text files in the folder "%name%":
echo.
echo   ROOTWK0.PDF to ROOTWK9.PDF     ten sets of ten quiz sheets, to print for the class
echo   ROOTWK0X.PDF to ROOTWK9X.PDF   the answer key of each set, for you
echo   ROOTWK00.QIZ to ROOTWK99.QIZ   the same sheets, and the keys (.KEY), as text
echo.
echo Print a PDF from any PDF reader. README.txt says more.
%QUADSHEETS_OPEN% "%folder%"
echo.
pause
exit /b 0

:inside_zip
echo These files are still inside the zip, so no worksheets can be made here.
echo Unzip it first: right-click the zip, choose "Extract All...", then
echo double-click "Make worksheets.cmd" in the folder it makes.
goto :refused
:no_program
echo quadsheets.exe is not in the same folder as this file:
echo   "%here%"
echo Unzip the whole zip into one folder and double-click "Make worksheets.cmd" there.
goto :refused
:read_only
echo A new folder cannot be made in
echo   "%here%"
echo (the folder may be read-only). Copy the unzipped folder to a place where
echo you can save files, such as Documents, and double-click it there.
goto :refused
:all_taken
echo The folders "worksheets" and "worksheets 2" to "worksheets 99" are all here
echo already. Move or delete some of them, then double-click this file again.
goto :refused
:program_failed
echo.
echo quadsheets.exe could not make the worksheets, for the reason above.
rem rd removes a folder only when it is empty.
rd "%folder%" 2>nul
goto :refused

:refused
echo.
echo Nothing more was done.
pause
exit /b 1
