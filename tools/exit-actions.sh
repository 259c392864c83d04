# Sourced by the runners: what the calling script has to undo (servers, folders) is registered here and
# run once when it exits, however it ends, the last registered first. One list instead of traps that
# quote each other's text, which broke as soon as a path had to be quoted inside.
declare -p EXIT_ACTIONS >/dev/null 2>&1 || EXIT_ACTIONS=()

run_exit_actions() {
  local i
  for ((i = ${#EXIT_ACTIONS[@]} - 1; i >= 0; i--)); do
    eval "${EXIT_ACTIONS[i]}"
  done
  EXIT_ACTIONS=()
}

on_exit() {
  local action
  for action in "${EXIT_ACTIONS[@]}"; do
    [ "$action" = "$1" ] && return 0
  done
  EXIT_ACTIONS+=("$1")
  trap run_exit_actions EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}
