# The files' own records through the halvorengraphe command: identify's JSON
# and long forms, and the record carried into PNG files and back.
hg_add_script_cases(FileRecord ${CMAKE_CURRENT_SOURCE_DIR}/file_record.sh)
