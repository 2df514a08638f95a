x = 1
function f(a, b) return a .. b end
t = {1, 2, s = "q"}
