import { shapeRestingOpacity } from './loginRules';

export const LOGIN_SHAPES = ['ring-large', 'ring-small', 'square', 'dot'] as const;

/** The decorative header: four shapes in the primary colour over a drag region. */
export function LoginHeader() {
  return (
    <div className="login-header" data-nuvik-drag-region>
      {LOGIN_SHAPES.map((shape, position) => (
        <span
          key={shape}
          className={`login-shape login-shape-${shape}`}
          style={{ opacity: shapeRestingOpacity(position) }}
          aria-hidden="true"
        />
      ))}
    </div>
  );
}
