# Sourced by the scripts that run zav in Japanese: ja_env, the environment of a Japanese locale
# (LANG=ja_JP.UTF-8), the system's or one made here with localedef in the caller's work folder;
# empty where neither can be had.
ja_env=()
if locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  ja_env=(LANG=ja_JP.UTF-8)
elif mkdir -p "$work/locales" &&
     localedef -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" >/dev/null 2>&1; then
  ja_env=(LOCPATH="$work/locales" LANG=ja_JP.UTF-8)
fi
