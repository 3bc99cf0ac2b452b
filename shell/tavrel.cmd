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
rem exit status is the program's, or 1 when there is no such sibling here
rem or the change of directory fails.
setlocal EnableExtensions
rem With delayed expansion on in the prompt, the last cd, which runs after
rem endlocal, would read "!" and "^" in the name as syntax: note it here.
set "tavrel_delayed="
if "!!"=="" set "tavrel_delayed=1"
setlocal DisableDelayedExpansion
set "tavrel_exe=%~dp0bin\tavrel.exe"

rem The program writes UTF-8 where Windows honours its manifest (10 version
rem 1903 on, build 18362) and the ANSI code page elsewhere. The version
rem that ver reports only makes one of them likely: compatibility settings
rem can make it lie. So the line is read in the likely code page and, when
rem the name it gives is no folder beside this one, again in the other;
rem the output is shown in the code page whose name proved to be a folder.
rem The console gets its own code page back afterwards.
set "tavrel_console="
for /f "tokens=2 delims=:." %%c in ('chcp') do set /a "tavrel_console=%%c" >nul 2>&1
set "tavrel_version="
for /f "delims=" %%v in ('ver') do set "tavrel_version=%%v"
for %%w in (%tavrel_version%) do set "tavrel_version=%%w"
set "tavrel_utf8="
for /f "tokens=1,3 delims=.]" %%a in ("%tavrel_version%.0.0") do (
  if %%a GTR 10 set "tavrel_utf8=1"
  if %%a EQU 10 if %%b GEQ 18362 set "tavrel_utf8=1"
)

rem The output goes to a file of its own, to be shown and read back.
:output
set "tavrel_out=%TEMP%\tavrel-%RANDOM%%RANDOM%.txt"
if exist "%tavrel_out%" goto output
rem A missing %TEMP% is looked for first: cmd itself would report the
rem redirection that it cannot open, before this file's own message.
if exist "%TEMP%\" type nul >"%tavrel_out%" 2>nul
if exist "%tavrel_out%" goto run
>&2 echo tavrel.cmd: cannot write a file in %TEMP%; this prompt stays where it is.
"%tavrel_exe%" %*
exit /b

:run
>"%tavrel_out%" "%tavrel_exe%" %*
set "tavrel_status=%errorlevel%"
rem Without a console there is no code page to switch: one reading.
set "tavrel_cp="
if not defined tavrel_console goto read_once
if defined tavrel_utf8 (set "tavrel_cp=65001") else call :ansi_code_page
call :read_line
if defined tavrel_found goto show
rem The opening words are ASCII: a line without a name has none in either.
if not defined tavrel_name goto show
set "tavrel_likely=%tavrel_cp%"
set "tavrel_likely_name=%tavrel_name%"
if "%tavrel_cp%"=="65001" (call :ansi_code_page) else set "tavrel_cp=65001"
call :read_line
if defined tavrel_found goto show
rem Neither reading names a folder: the likely one is shown and reported.
set "tavrel_cp=%tavrel_likely%"
set "tavrel_name=%tavrel_likely_name%"
goto show
:read_once
call :read_line

:show
if defined tavrel_cp chcp %tavrel_cp% >nul
type "%tavrel_out%"
if defined tavrel_cp chcp %tavrel_console% >nul
del "%tavrel_out%" 2>nul
if not defined tavrel_name goto stay
if not defined tavrel_found goto missing
if not defined tavrel_delayed goto move
if "%tavrel_name:!=%"=="%tavrel_name%" goto move
set "tavrel_name=%tavrel_name:^=^^%"
set "tavrel_name=%tavrel_name:!=^!%"

rem The cd comes after endlocal, which would otherwise undo it; (call )
rem clears the error level, which only a failing cd sets.
:move
endlocal & endlocal & (call ) & cd "..\%tavrel_name%" & if errorlevel 1 (exit /b 1) else exit /b %tavrel_status%

:missing
>&2 echo tavrel.cmd: there is no folder "..\%tavrel_name%" here; this prompt stays where it is.
endlocal & endlocal & exit /b 1

:stay
endlocal & endlocal & exit /b %tavrel_status%

rem Sets tavrel_cp to the ANSI code page, or to nothing when the registry
rem does not tell.
:ansi_code_page
set "tavrel_cp="
for /f "tokens=3" %%a in ('reg query "HKLM\SYSTEM\CurrentControlSet\Control\Nls\CodePage" /v ACP 2^>nul') do set "tavrel_cp=%%a"
exit /b

rem Reads the output's first line in code page tavrel_cp (the console's own
rem when it is not set). The sibling's name is what an outcome line holds
rem between its opening words and the closing parenthesis: tavrel_name, and
rem tavrel_found when it is a folder beside this one. Any other line gives
rem no name. A "?" stands for a character that the program's code page
rem lacks; no name holds one, and as a wildcard it would match others.
:read_line
if defined tavrel_cp chcp %tavrel_cp% >nul
set "tavrel_line="
set /p "tavrel_line=" <"%tavrel_out%"
if defined tavrel_cp chcp %tavrel_console% >nul
set "tavrel_name="
set "tavrel_found="
if not defined tavrel_line exit /b
if not "%tavrel_line:~-1%"==")" exit /b
if "%tavrel_line:~0,26%"=="Moving to next directory (" set "tavrel_name=%tavrel_line:~26,-1%"
if "%tavrel_line:~0,23%"=="Looping back to start (" set "tavrel_name=%tavrel_line:~23,-1%"
if not defined tavrel_name exit /b
if not "%tavrel_name:?=%"=="%tavrel_name%" exit /b
if exist "..\%tavrel_name%\" set "tavrel_found=1"
exit /b
