# The halvorengraphe command, end to end through the built program.
hg_add_script_cases(CommandLine ${CMAKE_CURRENT_SOURCE_DIR}/command_line.sh
	"SANITIZED=$<IF:$<OR:$<BOOL:${HG_SANITIZE}>,$<BOOL:${HG_TSAN}>>,ON,OFF>"
	"IMAGEQUANT=$<IF:$<BOOL:${HG_IMAGEQUANT}>,ON,OFF>"
	"LIBDEFLATE=$<IF:$<BOOL:${HG_PNG_LIBDEFLATE}>,ON,OFF>")
