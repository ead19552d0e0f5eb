# The PNM translator through the halvorengraphe command, against the netpbm
# programs themselves.
hg_add_script_cases(Netpbm ${CMAKE_CURRENT_SOURCE_DIR}/netpbm.sh)
