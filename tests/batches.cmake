# The batches for large collections, --scale and the usage
# messages, end to end through the built program.
hg_add_script_cases(Batches ${CMAKE_CURRENT_SOURCE_DIR}/batches.sh
	"SANITIZED=$<IF:$<OR:$<BOOL:${HG_SANITIZE}>,$<BOOL:${HG_TSAN}>>,ON,OFF>")
