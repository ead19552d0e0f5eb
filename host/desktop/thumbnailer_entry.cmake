# Writes the thumbnailer entry for the program at program_path into entry,
# at configure time and again at install time, under the prefix given
# then. File managers split the Exec line into words as a shell would and
# give %-codes their meaning first, so a path with spaces or other special
# characters is put in double quotes, with the characters that stay
# special inside them escaped and each % doubled; the entry's own string
# escapes come on top, which doubles each backslash, in TryExec too.
function(hg_write_thumbnailer_entry template entry program_path)
	set(exec "${program_path}")
	if(exec MATCHES "[^A-Za-z0-9_@+=:,./-]")
		string(REPLACE "\\" "\\\\" exec "${exec}")
		string(REPLACE "\"" "\\\"" exec "${exec}")
		string(REPLACE "`" "\\`" exec "${exec}")
		string(REPLACE "$" "\\$" exec "${exec}")
		string(REPLACE "%" "%%" exec "${exec}")
		set(exec "\"${exec}\"")
	endif()
	string(REPLACE "\\" "\\\\" HG_THUMBNAILER_EXEC "${exec}")
	string(REPLACE "\\" "\\\\" HG_THUMBNAILER_TRY_EXEC "${program_path}")
	configure_file("${template}" "${entry}" @ONLY)
endfunction()
