# Uses the PowerShell function as a user's session would: dot-sources the
# integration file, enters the start folder and calls tavrel
# TAVREL_TEST_STEPS times with the arguments in the file that
# TAVREL_TEST_ARGUMENTS names (UTF-8, each ended by a NUL), recording after each
# call what it showed (N.out, as UTF-8), its errors (N.err),
# $LASTEXITCODE (N.status) and PowerShell's location (N.where). With
# TAVREL_TEST_ENCODING set, [Console]::OutputEncoding is that code page
# first. With TAVREL_TEST_SCREEN set, what the function shows goes to the
# host and is not recorded. With TAVREL_TEST_NAMES set, the session's functions, variables
# and aliases are listed before the integration file and after the calls.
$results = $env:TAVREL_TEST_RESULTS
$utf8 = New-Object System.Text.UTF8Encoding $false
if ($env:TAVREL_TEST_ENCODING) {
    [Console]::OutputEncoding = [Text.Encoding]::GetEncoding([int]$env:TAVREL_TEST_ENCODING)
}
function Save-Names($file) {
    $names = @(Get-ChildItem Function:, Variable:, Alias: | ForEach-Object { "$($_.PSProvider.Name) $($_.Name)" })
    [IO.File]::WriteAllLines($file, [string[]]($names | Sort-Object -Unique), $utf8)
}
$arguments = @()
if ($env:TAVREL_TEST_ARGUMENTS) {
    $text = [IO.File]::ReadAllText($env:TAVREL_TEST_ARGUMENTS, $utf8)
    if ($text.Length -gt 0) { $arguments = $text.Substring(0, $text.Length - 1).Split([char]0) }
}
# The driver's own variables exist before the first listing.
$step = 0
$shown = $errors = $text = $null
$global:LASTEXITCODE = 77
Set-Location -LiteralPath $env:TAVREL_TEST_START
if ($env:TAVREL_TEST_NAMES) { Save-Names "$results/names.before" }
. $env:TAVREL_TEST_INTEGRATION
for ($step = 1; $step -le [int]$env:TAVREL_TEST_STEPS; $step++) {
    $global:LASTEXITCODE = 77
    $shown = New-Object System.Text.StringBuilder
    $errors = New-Object System.Text.StringBuilder
    if ($env:TAVREL_TEST_SCREEN) {
        tavrel @arguments 2>&1 | ForEach-Object { [void]$errors.AppendLine([string]$_) }
    } else {
        tavrel @arguments 6>&1 2>&1 | ForEach-Object {
            if ($_ -is [System.Management.Automation.InformationRecord]) {
                [void]$shown.Append([string]$_.MessageData)
            } else {
                [void]$errors.AppendLine([string]$_)
            }
        }
    }
    [IO.File]::WriteAllText("$results/$step.out", $shown.ToString(), $utf8)
    [IO.File]::WriteAllText("$results/$step.err", $errors.ToString(), $utf8)
    [IO.File]::WriteAllText("$results/$step.status", "$LASTEXITCODE`n", $utf8)
    [IO.File]::WriteAllText("$results/$step.where", (Get-Location).ProviderPath + "`n", $utf8)
}
if ($env:TAVREL_TEST_NAMES) { Save-Names "$results/names.after" }
