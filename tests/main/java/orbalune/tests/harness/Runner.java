package orbalune.tests.harness;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/**
 * Runs the @Test methods of the classes named on the command line (a new
 * instance per case, set up and torn down when it is a Fixture), in name
 * order, and ends with the line "N passed, N failed". Exit status 1 when a
 * case failed or no case ran.
 */
public final class Runner {
    private Runner() {
    }

    public static void main(String[] args) throws Exception {
        int passed = 0;
        int failed = 0;
        for (String name : args) {
            Class<?> cls = Class.forName(name);
            List<Method> cases = new ArrayList<>();
            for (Method m : cls.getMethods()) {
                if (m.isAnnotationPresent(Test.class)) {
                    cases.add(m);
                }
            }
            cases.sort(Comparator.comparing(Method::getName));
            for (Method m : cases) {
                String id = cls.getSimpleName() + "." + m.getName();
                Throwable problem = runCase(cls, m);
                if (problem == null) {
                    passed++;
                    System.out.println("PASS " + id);
                } else {
                    failed++;
                    System.out.println("FAIL " + id + ": " + problem);
                    problem.printStackTrace(System.out);
                }
                System.out.flush();
            }
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.out.flush();
        System.exit(failed == 0 && passed > 0 ? 0 : 1);
    }

    private static Throwable runCase(Class<?> cls, Method m) {
        Object instance;
        try {
            instance = cls.getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException e) {
            return e;
        }
        Throwable problem = null;
        boolean setUp = false;
        try {
            if (instance instanceof Fixture) {
                ((Fixture) instance).setUp();
            }
            setUp = true;
            m.invoke(instance);
        } catch (InvocationTargetException e) {
            problem = e.getCause();
        } catch (Throwable t) {
            problem = t;
        }
        if (setUp && instance instanceof Fixture) {
            try {
                ((Fixture) instance).tearDown();
            } catch (Throwable t) {
                if (problem == null) {
                    problem = t;
                }
            }
        }
        return problem;
    }
}
