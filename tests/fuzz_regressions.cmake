# Every input that ever broke a fuzz target stays in fuzz/regressions/<target>
# and is replayed here, with whatever compiler builds the suite; the real
# files of the shared corpus go through the targets as well when present.
set(corpus ${HG_CORPUS_DIR})
set(corpus_inputs_identify ${corpus}/mag ${corpus}/made ${corpus}/expected)
set(corpus_inputs_read ${corpus}/mag ${corpus}/made)
set(corpus_inputs_write ${corpus}/expected)
foreach(target ${HG_FUZZ_TARGETS})
	add_test(NAME Fuzz.${target}.SavedInputs
		COMMAND ${target}_replay ${CMAKE_SOURCE_DIR}/fuzz/regressions/${target}
			${corpus_inputs_${target}})
endforeach()
