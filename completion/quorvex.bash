# bash completion for quorvex: the switch as the first word, then folders and
# files with one of the ten script extensions (in any letter case).
_quorvex() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [[ $COMP_CWORD -eq 1 && $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-v -verbose' -- "$cur"))
    return 0
  fi
  local IFS=$'\n' name
  for name in $(compgen -f -- "$cur"); do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    case ${name,,} in
      *.tts | *.tt | *.pjs | *.tim | *.pan | *.sb | *.zeg | *.scr | *.ssa | *.sub) COMPREPLY+=("$name") ;;
    esac
  done
  return 0
}
complete -o filenames -F _quorvex quorvex
