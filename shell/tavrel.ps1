# Tavrel shell integration for PowerShell (Windows PowerShell 5.1, and
# PowerShell 7 on Windows, Linux and macOS).
#
# Dot-source this file from your profile (the file that $PROFILE names):
#   Windows: . C:\Tools\tavrel\tavrel.ps1   (the folder unpacked from the zip)
#   Linux:   . /usr/share/tavrel/tavrel.ps1
#
# A program cannot change the location of the shell that started it, so
# this defines one function, tavrel, that does it for the command: it runs
# the program with the arguments as typed, shows its output on the host
# and, when the command has moved to a sibling directory, moves
# PowerShell's location into the same sibling with Set-Location
# -LiteralPath, so that $, `, [ ] and ' in the name are taken literally.
# The name is read from the command's line; the clipboard is left alone.
# $LASTEXITCODE is the command's exit code. On a console, control
# characters in the name are shown as ? (the move still uses the exact
# name). The program is bin\tavrel.exe beside this file on Windows, and
# the tavrel program on PATH elsewhere.
#
# The program runs with its standard streams redirected, so that it
# leaves the console's modes alone, and its output is decoded here from
# bytes in the encoding that it wrote, whatever [Console]::OutputEncoding
# says: UTF-8 from Windows 10 version 1903 on (its manifest asks for it)
# and on other systems, the ANSI code page on an older Windows. A version
# reported under compatibility settings can be wrong, so on Windows a
# name that is no folder in the one encoding is tried in the other.
#
# This file is ASCII only: Windows PowerShell 5.1 reads a script without a
# byte-order mark in the ANSI code page.

function tavrel {
    $onWindows = [Environment]::OSVersion.Platform -eq 'Win32NT'
    if ($onWindows) {
        $program = Join-Path $PSScriptRoot 'bin\tavrel.exe'
        if (-not (Test-Path -LiteralPath $program -PathType Leaf)) {
            Write-Error "tavrel: $program is not there."
            return
        }
        $utf8 = New-Object System.Text.UTF8Encoding $false
        $ansiCodePage = (Get-ItemProperty -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\Nls\CodePage' -Name ACP).ACP
        $ansi = [Text.Encoding]::GetEncoding([int]$ansiCodePage)
        if ([Environment]::OSVersion.Version -ge (New-Object Version 10, 0, 18362)) {
            $encodings = @($utf8, $ansi)
        } else {
            $encodings = @($ansi, $utf8)
        }
    } else {
        # The program, never this function.
        $found = @(Get-Command -Name tavrel -CommandType Application -ErrorAction SilentlyContinue)
        if ($found.Count -eq 0) {
            Write-Error 'tavrel: the tavrel program is not on PATH.'
            return
        }
        $program = $found[0].Source
        $encodings = @(New-Object System.Text.UTF8Encoding $false)
    }

    # Each argument quoted as the program's start-up code splits them
    # again: within quotes a " is written \", and the backslashes before
    # a " (or before the closing one) are doubled.
    $quoted = New-Object System.Collections.Generic.List[string]
    foreach ($argument in $args) {
        foreach ($item in @($argument)) {
            $text = [string]$item
            if ($text.Length -gt 0 -and $text -notmatch '[\s"]') {
                $quoted.Add($text)
            } else {
                $text = [regex]::Replace($text, '(\\*)"', '$1$1\"')
                $text = [regex]::Replace($text, '(\\+)$', '$1$1')
                $quoted.Add('"' + $text + '"')
            }
        }
    }

    # The program starts in the file-system location, as PowerShell starts
    # native programs, and goes up from the path it is given there: the
    # path as the process itself sees it, the physical one on POSIX.
    $here = (Get-Location -PSProvider FileSystem).ProviderPath
    $processDirectory = [Environment]::CurrentDirectory
    try {
        [Environment]::CurrentDirectory = $here
        $seen = [Environment]::CurrentDirectory
    } catch {
        $seen = $here
    } finally {
        [Environment]::CurrentDirectory = $processDirectory
    }
    $parent = [IO.Path]::GetDirectoryName($seen)

    $start = New-Object System.Diagnostics.ProcessStartInfo
    $start.FileName = $program
    $start.Arguments = $quoted -join ' '
    $start.WorkingDirectory = $here
    $start.UseShellExecute = $false
    $start.RedirectStandardInput = $true
    $start.RedirectStandardOutput = $true
    $start.RedirectStandardError = $true
    $start.StandardErrorEncoding = $encodings[0]
    try {
        $process = [Diagnostics.Process]::Start($start)
    } catch {
        Write-Error "tavrel: cannot run ${program}: $($_.Exception.Message)"
        return
    }
    $process.StandardInput.Close()
    $errorText = $process.StandardError.ReadToEndAsync()
    $bytes = New-Object System.IO.MemoryStream
    $process.StandardOutput.BaseStream.CopyTo($bytes)
    $process.WaitForExit()
    $global:LASTEXITCODE = $process.ExitCode
    $errorText = $errorText.GetAwaiter().GetResult()
    $process.Dispose()
    if ($errorText.Length -gt 0) {
        [Console]::Error.Write($errorText)
    }

    # The whole output is the line: a name may hold line ends of its own.
    $pattern = '\A(Moving to next directory|Looping back to start) \((.+)\)\r\n\z'
    $output = $encodings[0].GetString($bytes.ToArray())
    $line = [regex]::Match($output, $pattern, 'Singleline')
    if ($line.Success -and $parent) {
        foreach ($encoding in $encodings) {
            $candidate = [regex]::Match($encoding.GetString($bytes.ToArray()), $pattern, 'Singleline')
            if ($candidate.Success -and
                (Test-Path -LiteralPath ([IO.Path]::Combine($parent, $candidate.Groups[2].Value)) -PathType Container)) {
                $line = $candidate
                $output = $line.Value
                break
            }
        }
    }

    # A console shows control characters in the name as ?, and in other
    # output all but the line ends; a file or a pipe gets the text as is.
    $shown = $output
    if ($Host.Name -ne 'ConsoleHost' -or -not [Console]::IsOutputRedirected) {
        $controls = '[\x00-\x1F\x7F-\x9F]'
        if ($line.Success) {
            $shown = $line.Groups[1].Value + ' (' +
                [regex]::Replace($line.Groups[2].Value, $controls, '?') + ")`r`n"
        } else {
            $shown = [regex]::Replace($output, "\r\n|$controls", {
                    param($match)
                    if ($match.Value -eq "`r`n") { $match.Value } else { '?' }
                })
        }
    }
    if ($shown.Length -gt 0) {
        Write-Host -NoNewline $shown
    }
    if (-not $line.Success -or -not $parent) {
        return
    }

    $name = $line.Groups[2].Value
    # PowerShell off Windows takes a backslash in a path for a separator,
    # which would lead into another folder.
    if (-not $onWindows -and $name.Contains('\')) {
        Write-Error "tavrel: PowerShell cannot enter a folder whose name holds a backslash; the location stays."
        return
    }
    $target = [IO.Path]::Combine($parent, $name)
    Set-Location -LiteralPath $target
    if (-not $? -or $onWindows) {
        return
    }
    # Off Windows PowerShell matches * and ? in a folder's name against
    # the other names in its folder even for a literal path, and may land
    # in one of those: then it goes back and says so.
    $landed = (Get-Location).ProviderPath
    if ($landed -cne $target) {
        Set-Location -LiteralPath $here
        Write-Error "tavrel: PowerShell entered $landed instead of $target; the location stays."
    }
}
