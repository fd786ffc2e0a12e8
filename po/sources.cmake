# The sources whose messages are translated, and how xgettext finds them: say(translate,
# "format", ...) and translatable("format") (src/host/translation.h).
file(GLOB zav_message_sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/src/host/*.cpp ${SOURCE_DIR}/src/linux/*.cpp ${SOURCE_DIR}/src/win/*.cpp
     ${SOURCE_DIR}/tools/*.cpp)
list(SORT zav_message_sources)
set(zav_xgettext_options --language=C++ --from-code=UTF-8 --keyword= --keyword=say:2
    --keyword=translatable --keyword=tr --flag=tr:1:c-format --keyword=gettext_say --flag=gettext_say:1:c-format --flag=say:2:c-format --flag=translatable:1:c-format
    --add-comments=TRANSLATORS: --no-location --sort-output --package-name=zav)
