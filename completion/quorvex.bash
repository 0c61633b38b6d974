# bash completion for quorvex: the switch as the first word, the long options
# after it (folders alone for --output-dir, the ten extensions for --from),
# then folders and files with one of the ten script extensions (in any letter
# case). A word that starts with "@" names a response file: after the "@"
# every file and folder is offered. Paths may start with "~/" or "~user/",
# and "~" alone completes user names.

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

_quorvex_options='--output-dir= --recursive --jobs= --no-clobber --quiet --crlf --from= --verbose --help --version --'

# True while the words before the current one are the switch and options
# only: an option may come next.
_quorvex_before_files() {
  local i w
  for ((i = 1; i < COMP_CWORD; i++)); do
    w=${COMP_WORDS[i]}
    if ((i == 1)) && [[ $w == -[vV]* ]]; then continue; fi
    [[ $w == --output-dir || $w == --jobs || $w == --from ]] && { ((i++)); continue; }
    [[ $w == --?* && $w != -- ]] || return 1
  done
  return 0
}

_quorvex() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # The folder of --output-dir, as its own word or after "=" (which bash
  # makes words of their own by default).
  local dir_of= in_dir=
  if [[ $prev == --output-dir ]] || [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --output-dir ]]; then
    in_dir=1 dir_of=$cur
  elif [[ $cur == --output-dir=* ]]; then
    in_dir=1 dir_of=${cur#--output-dir=}
  fi
  if [[ -n $in_dir ]]; then
    _quorvex_dequote "$dir_of"
    local IFS=$'\n'
    COMPREPLY=($(compgen -d -- "$REPLY"))
    [[ $cur == --output-dir=* ]] && COMPREPLY=("${COMPREPLY[@]/#/--output-dir=}")
    return 0
  fi
  if [[ $prev == --from || ( $prev == = && ${COMP_WORDS[COMP_CWORD - 2]} == --from ) ]]; then
    COMPREPLY=($(compgen -W 'tts tt pjs tim pan sb zeg scr ssa sub' -- "$cur"))
    return 0
  fi
  if [[ $cur == -* ]] && _quorvex_before_files; then
    local words=$_quorvex_options
    [[ $COMP_CWORD -eq 1 ]] && words="-v -verbose $words"
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
    [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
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
