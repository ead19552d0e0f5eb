# The translate command, end to end through the built program.
hg_add_script_cases(TranslateCommand ${CMAKE_CURRENT_SOURCE_DIR}/translate_command.sh
	"SANITIZED=$<IF:$<OR:$<BOOL:${HG_SANITIZE}>,$<BOOL:${HG_TSAN}>>,ON,OFF>"
	"IMAGEQUANT=$<IF:$<BOOL:${HG_IMAGEQUANT}>,ON,OFF>")
