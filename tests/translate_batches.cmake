# translate's batches for large collections, --scale and the usage
# messages, end to end through the built program.
hg_add_script_cases(TranslateBatches ${CMAKE_CURRENT_SOURCE_DIR}/translate_batches.sh)
