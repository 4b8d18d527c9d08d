# bash completion for qorscreen: the options, and file names for the image and the output.
# Installed as share/bash-completion/completions/qorscreen, which bash-completion loads when
# qorscreen is first completed; `source` it to use it without bash-completion.
_qorscreen() {
  local cur=${COMP_WORDS[COMP_CWORD]} i
  COMPREPLY=()
  # bash splits --number=10 at the equals sign: a value is a number, nothing to complete, but
  # for the shapes and the data file's name.
  if [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    [[ $cur == = ]] && cur=
    case ${COMP_WORDS[COMP_CWORD - 2]}${COMP_WORDS[COMP_CWORD - 1]} in
      --shape=* | --shape) mapfile -t COMPREPLY < <(compgen -W 'lines subroutine program' -- "$cur") ;;
      --data=* | --data)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    esac
    return 0
  fi
  # After --, every word is a name, even one that begins with a dash.
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && break
  done
  if [[ $i -eq $COMP_CWORD && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--number --number= --utf8 --shape --shape= --fields
      --data --data= --preview --help --version -h -V --' -- "$cur")
    # --number=, --shape= and --data= wait for their values: no blank after them.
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
