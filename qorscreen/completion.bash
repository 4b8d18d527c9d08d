# bash completion for qorscreen: the options, and file names for the image and the output.
# Installed as share/bash-completion/completions/qorscreen, which bash-completion loads when
# qorscreen is first completed; `source` it to use it without bash-completion.
_qorscreen() {
  local cur=${COMP_WORDS[COMP_CWORD]} i
  COMPREPLY=()
  # bash splits --number=10 at the equals sign: a number is not completed; a colour layer and the
  # data file are files, --color takes when, --column-unit a unit, --shape a shape and --from a kind.
  if [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    local option=${COMP_WORDS[COMP_CWORD - 1]} value=$cur
    if [[ $cur == = ]]; then
      value=''
    else
      option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    case $option in
      --colours | --colors | --data)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$value")
        ;;
      --color) mapfile -t COMPREPLY < <(compgen -W 'always auto never' -- "$value") ;;
      --column-unit) mapfile -t COMPREPLY < <(compgen -W 'cell byte' -- "$value") ;;
      --shape) mapfile -t COMPREPLY < <(compgen -W 'lines subroutine program' -- "$value") ;;
      --from) mapfile -t COMPREPLY < <(compgen -W 'text basic screen ansi' -- "$value") ;;
    esac
    return 0
  fi
  # After --, every word is a name, even one that begins with a dash.
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && break
  done
  if [[ $i -eq $COMP_CWORD && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--number --number= --utf8 --colours --colours= --colors
      --colors= --shape --shape= --fields --data --data= --preview --color --color=
      --column-unit= --import --from --from= --help --version -h -V --' -- "$cur")
    # --number= and the others with = wait for their value: no blank after them.
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return 0
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  return 0
}
complete -F _qorscreen qorscreen
