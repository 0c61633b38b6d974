# bash completion for quorvex: the switch as the first word, then folders and
# files with one of the ten script extensions (in any letter case). A word
# that starts with "@" names a response file: after the "@" every file and
# folder is offered. Paths may start with "~/" or "~user/", and "~" alone
# completes user names.

# The word as typed without its quoting (a backslash before a character, an
# opening quote), in REPLY.
_quorvex_dequote() {
  local in=$1 c i
  REPLY=
  [[ $in == [\'\"]* ]] && in=${in:1}
  for ((i = 0; i < ${#in}; i++)); do
    c=${in:i:1}
    if [[ $c == \\ ]] && ((i + 1 < ${#in})); then
      ((i++))
      c=${in:i:1}
    fi
    REPLY+=$c
  done
}

# The home folder of "~" or "~user", in REPLY (empty for an unknown user).
# Only a name of these characters is handed to eval.
_quorvex_home() {
  REPLY=
  [[ $1 =~ ^~[A-Za-z0-9._-]*$ ]] || return 1
  eval "REPLY=$1"
  [[ $REPLY != "$1" ]]
}

_quorvex() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [[ $COMP_CWORD -eq 1 && $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-v -verbose' -- "$cur"))
    return 0
  fi

  # A response file. Where "@" breaks words (bash's default COMP_WORDBREAKS)
  # "@li" arrives as the words "@" and "li"; the text replaced is "@li" all
  # the same.
  local at=
  if [[ $cur == @* ]]; then
    at=@
    cur=${cur:1}
  elif ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == @ &&
    ${COMP_LINE:0:COMP_POINT} == *"@$cur" ]]; then
    at=@
  fi
  _quorvex_dequote "$cur"
  cur=$REPLY

  if [[ -z $at ]]; then
    # Readline quotes the offers and adds "/" after a folder; the shell
    # expands a leading "~" itself.
    if [[ $cur =~ ^~[^/]*$ ]]; then
      COMPREPLY=($(compgen -P '~' -S / -u -- "${cur:1}"))
      compopt -o nospace 2>/dev/null
      return 0
    fi
    local tilde= home=
    if [[ $cur =~ ^(~[^/]*)/ ]]; then
      tilde=${BASH_REMATCH[1]}
      _quorvex_home "$tilde" && home=$REPLY
    fi
    local IFS=$'\n' name path
    for name in $(compgen -f -- "$cur"); do
      path=$name
      # compgen leaves "~" or "~user" as typed; the folder test needs it expanded.
      [[ -n $home ]] && path=$home${name:${#tilde}}
      if [[ -d $path ]]; then
        COMPREPLY+=("$name")
        continue
      fi
      case ${name,,} in
        *.tts | *.tt | *.pjs | *.tim | *.pan | *.sb | *.zeg | *.scr | *.ssa | *.sub) COMPREPLY+=("$name") ;;
      esac
    done
    return 0
  fi

  # Behind "@" the shell expands no "~" and readline sees no file name, so
  # the offers are the paths themselves, quoted here, "~" expanded, with "/"
  # after a folder.
  compopt +o filenames 2>/dev/null
  local IFS=$'\n' name q
  if [[ $cur =~ ^~[^/]*$ ]]; then
    for name in $(compgen -u -- "${cur:1}"); do
      _quorvex_home "~$name" || continue
      printf -v q '%q' "${REPLY%/}/"
      COMPREPLY+=("@$q")
    done
    compopt -o nospace 2>/dev/null
    return 0
  fi
  if [[ $cur =~ ^(~[^/]*)/ ]]; then
    local tilde=${BASH_REMATCH[1]}
    _quorvex_home "$tilde" && cur=${REPLY%/}${cur:${#tilde}}
  fi
  for name in $(compgen -f -- "$cur"); do
    printf -v q '%q' "$name"
    if [[ -d $name ]]; then
      COMPREPLY+=("@$q/")
      compopt -o nospace 2>/dev/null
    else
      COMPREPLY+=("@$q")
    fi
  done
  return 0
}
complete -o filenames -F _quorvex quorvex
