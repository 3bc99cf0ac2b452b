@echo off
rem Tavrel for the Windows command prompt.
rem
rem Put the folder that holds this file on PATH; the program itself is
rem bin\tavrel.exe below it, out of PATH's way, so that typing tavrel runs
rem this file. A program cannot change the directory of the prompt that
rem started it, so this file does it for the command: it runs the program
rem with the arguments as typed, shows what it printed and, when it moved
rem to a sibling directory, changes this prompt into the same sibling. The
rem name is read from the program's line; the clipboard is left alone. Its
rem exit status is the program's, or that of the change of directory when
rem that fails.
setlocal EnableExtensions
rem With delayed expansion on in the prompt, the last cd, which runs after
rem endlocal, would read "!" and "^" in the name as syntax: note it here.
set "tavrel_delayed="
if "!!"=="" set "tavrel_delayed=1"
setlocal DisableDelayedExpansion
set "tavrel_exe=%~dp0bin\tavrel.exe"

rem The program writes UTF-8 from Windows 10 version 1903 on (build 18362)
rem and the ANSI code page before. Its output is shown and read back in
rem that code page; the console gets its own back afterwards.
set "tavrel_console="
for /f "tokens=2 delims=:." %%c in ('chcp') do set /a "tavrel_console=%%c" >nul 2>&1
set "tavrel_version="
for /f "delims=" %%v in ('ver') do set "tavrel_version=%%v"
for %%w in (%tavrel_version%) do set "tavrel_version=%%w"
set "tavrel_cp="
for /f "tokens=1,3 delims=.]" %%a in ("%tavrel_version%.0.0") do (
  if %%a GTR 10 set "tavrel_cp=65001"
  if %%a EQU 10 if %%b GEQ 18362 set "tavrel_cp=65001"
)
if defined tavrel_cp goto output
for /f "tokens=3" %%a in ('reg query "HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage" /v ACP 2^>nul') do set "tavrel_cp=%%a"

rem The output goes to a file of its own, to be shown and read back.
:output
set "tavrel_out=%TEMP%\tavrel-%RANDOM%%RANDOM%.txt"
if exist "%tavrel_out%" goto output
type nul >"%tavrel_out%" 2>nul
if exist "%tavrel_out%" goto run
>&2 echo tavrel.cmd: cannot write a file in %TEMP%; this prompt stays where it is.
"%tavrel_exe%" %*
exit /b

:run
>"%tavrel_out%" "%tavrel_exe%" %*
set "tavrel_status=%errorlevel%"
if not defined tavrel_console set "tavrel_cp="
if defined tavrel_cp chcp %tavrel_cp% >nul
set "tavrel_line="
set /p "tavrel_line=" <"%tavrel_out%"
type "%tavrel_out%"
if defined tavrel_cp chcp %tavrel_console% >nul
del "%tavrel_out%" 2>nul

rem The sibling's name is what the outcome line holds between its opening
rem words and the closing parenthesis; any other output leaves the prompt
rem where it is.
set "tavrel_name="
if not defined tavrel_line goto stay
if not "%tavrel_line:~-1%"==")" goto stay
if "%tavrel_line:~0,26%"=="Moving to next directory (" set "tavrel_name=%tavrel_line:~26,-1%"
if "%tavrel_line:~0,23%"=="Looping back to start (" set "tavrel_name=%tavrel_line:~23,-1%"
if not defined tavrel_name goto stay
if not defined tavrel_delayed goto move
if "%tavrel_name:!=%"=="%tavrel_name%" goto move
set "tavrel_name=%tavrel_name:^=^^%"
set "tavrel_name=%tavrel_name:!=^!%"

rem The cd comes after endlocal, which would otherwise undo it; (call )
rem clears the error level, which only a failing cd sets.
:move
endlocal & endlocal & (call ) & cd "..\%tavrel_name%" & if errorlevel 1 (exit /b 1) else exit /b %tavrel_status%

:stay
endlocal & endlocal & exit /b %tavrel_status%
