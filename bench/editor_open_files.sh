# shellcheck shell=bash
# Sourced by bench/editor_open_bench.sh: writes its macros and actiona scripts.

# Macros of realistic lines: blocks of 20 (a comment, a label, commands with
# parameters, an indented If/Else and While block), cut to the wanted count.
make_macro() {  # make_macro LINES FILE
    awk -v lines="$1" 'BEGIN {
        for (n = 0; written < lines; ++n) {
            block[1] = sprintf("// Order %d: bring up its form and fill it in", n)
            block[2] = sprintf(":Order%d", n)
            block[3] = sprintf("PutVar(%%ORDER,\"%d\")", n)
            block[4] = sprintf("If(FindWindow(\"Orders - %d\",%%HWND))", n % 97)
            block[5] = "  ActivateWindow(%HWND)"
            block[6] = sprintf("  MouseMoveTo(%d,%d)", 40 + n % 600, 80 + n % 400)
            block[7] = "  MouseLeftButton(\"click\")"
            block[8] = sprintf("  SendKeys(\"Order %d{TAB}Quantity{TAB}%d{ENTER}\")", n, n % 50)
            block[9] = "Else"
            block[10] = sprintf("  LogToFile(\"orders.log\",\"form for order %d missing\")", n)
            block[11] = "  GoTo(\":Next\")"
            block[12] = "EndIf"
            block[13] = "// wait until the form has taken the order, at most 3 tries"
            block[14] = "PutVar(%TRIES,0)"
            block[15] = "While(LessThan(%TRIES,3))"
            block[16] = "  Increment(%TRIES)"
            block[17] = sprintf("  Delay(%d)", 100 + n % 9 * 50)
            block[18] = "  If(Not(FindWindow(\"Saving\",%HWND)),Break())"
            block[19] = "EndWhile"
            block[20] = sprintf("MathExpression(%%TOTAL,\"%%TOTAL+%d\")", n % 13)
            for (i = 1; i <= 20 && written < lines; ++i) { print block[i]; ++written }
        }
    }' > "$2"
}

# actiona scripts: one action per macro line, cycling through a pause, a
# variable, a console line, a variable condition and a labelled no-op with
# its comment, each with its parameters filled in.
make_actiona_script() {  # make_actiona_script ACTIONS FILE
    awk -v count="$1" '
    function param(name, value) {
        printf "            <parameter name=\"%s\">\n", name
        printf "                <subParameter name=\"value\" code=\"0\">%s</subParameter>\n", value
        print "            </parameter>"
    }
    function branch(name, line) {
        printf "            <parameter name=\"%s\">\n", name
        printf "                <subParameter name=\"line\" code=\"0\">%s</subParameter>\n", line
        printf "                <subParameter name=\"action\" code=\"0\">%s</subParameter>\n", line == "" ? "do_nothing" : "goto"
        print "            </parameter>"
    }
    function open_action(name, extra) {
        printf "        <action name=\"%s\"%s>\n", name, extra
        print "            <exception id=\"0\" action=\"0\" line=\"\"/>"
        print "            <exception id=\"1\" action=\"0\" line=\"\"/>"
        print "            <exception id=\"2\" action=\"1\" line=\"\"/>"
    }
    BEGIN {
        print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        print "<scriptfile>"
        print "    <settings program=\"actiona\" version=\"3.10.1\" scriptVersion=\"1.1.0\" os=\"GNU/Linux\"/>"
        print "    <actions>"
        split("ActionPause ActionVariable ActionConsole ActionVariableCondition ActionNoop", kinds, " ")
        for (k = 1; k <= 5; ++k) printf "        <action name=\"%s\" version=\"1.0.0\"/>\n", kinds[k]
        print "    </actions>"
        print "    <parameters/>"
        print "    <resources/>"
        print "    <script pauseBefore=\"0\" pauseAfter=\"0\">"
        for (i = 0; i < count; ++i) {
            n = int(i / 5)
            kind = i % 5
            if (kind == 0) {
                open_action("ActionPause", "")
                param("duration", 100 + n % 9 * 50); param("unit", "milliseconds")
            } else if (kind == 1) {
                open_action("ActionVariable", "")
                param("variable", "order"); param("type", "integer"); param("value", n)
            } else if (kind == 2) {
                open_action("ActionConsole", "")
                param("output", sprintf("Order %d: form filled in", n)); param("type", "information")
            } else if (kind == 3) {
                open_action("ActionVariableCondition", "")
                param("variable", "order"); param("comparison", "equal"); param("value", n % 97)
                branch("ifEqual", sprintf("order%d", n)); branch("ifDifferent", "")
            } else {
                open_action("ActionNoop", sprintf(" label=\"order%d\" comment=\"Order %d: bring up its form and fill it in\"", n, n))
            }
            print "        </action>"
        }
        print "    </script>"
        print "</scriptfile>"
    }' > "$2"
}
