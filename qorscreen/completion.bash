# bash completion for qorscreen: the options, and file names for the image and the output.
# Installed as share/bash-completion/completions/qorscreen, which bash-completion loads when
# qorscreen is first completed; `source` it to use it without bash-completion.
_qorscreen() {
  local cur=${COMP_WORDS[COMP_CWORD]} i
  COMPREPLY=()
  # bash splits --number=10 at the equals sign: a value is a number, nothing to complete; the
  # value of --from is a kind, and that of --colours a file.
  if [[ $cur == = || ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    local option=${COMP_WORDS[COMP_CWORD - 1]}
    [[ $option == = ]] && option=${COMP_WORDS[COMP_CWORD - 2]}
    [[ $cur == = ]] && cur=
    if [[ $option == --from ]]; then
      mapfile -t COMPREPLY < <(compgen -W 'text basic screen ansi' -- "$cur")
    elif [[ $option == --colours ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
    return 0
  fi
  # After --, every word is a name, even one that begins with a dash.
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && break
  done
  if [[ $i -eq $COMP_CWORD && $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--number --number= --utf8 --preview --import --from
      --from= --colours --colours= --help --version -h -V --' -- "$cur")
    # An option's = waits for its value: no blank after it.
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
